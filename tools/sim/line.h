// The serial line of the simulated receiver: a pseudo-terminal behind a
// stable link path, or a real serial port, written at the pace of a
// 4800-baud line.
#pragma once

#include <memory>
#include <string>

class serial_port;

class line {
public:
    // A pseudo-terminal whose slave side `link_path` names.
    explicit line(std::string link_path);
    // A real serial port, opened for writing at the receiver settings.
    static std::unique_ptr<line> on_device(const std::string& device);
    ~line();
    line(const line&) = delete;
    line& operator=(const line&) = delete;

    // Sends the bytes at about 480 a second, as 4800 baud with a start and a
    // stop bit delivers them; returns early when `stop` turns true.
    void send(const std::string& bytes, const volatile bool& stop);

    // The link drops (the far end sees a hang-up) and comes back behind the
    // same link path.
    void hang_up();
    void come_back();

    const std::string& path() const { return link_path_; }

private:
    line() = default;
    void write_now(const char* bytes, std::size_t count);
    bool reader_attached() const;

    std::string link_path_;
    int master_ = -1;
    std::unique_ptr<serial_port> device_;
};
