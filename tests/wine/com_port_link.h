// A COM port of the Wine prefix (WINEPREFIX): the link dosdevices/comN to a
// pseudo-terminal on the host, for as long as the test holds it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class com_port_link {
public:
    com_port_link(int number, const std::string& target)
        : link_(std::string(std::getenv("WINEPREFIX")) + "/dosdevices/com" + std::to_string(number))
    {
        std::filesystem::remove(link_);
        std::filesystem::create_symlink(target, link_);
    }
    ~com_port_link() { std::filesystem::remove(link_); }
    com_port_link(const com_port_link&) = delete;
    com_port_link& operator=(const com_port_link&) = delete;

private:
    std::string link_;
};
