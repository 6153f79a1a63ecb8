// COM ports of the Wine prefix mapped as a user maps them for good: values
// of HKLM\Software\Wine\Ports ("COM3" = "/dev/pts/4"). Wine makes them the
// system's serial ports, listed in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, only
// when the prefix starts; a link in dosdevices alone never appears there.
// So the prefix is restarted to take the mapping, and again to drop it when
// the test ends, each time with a persistent server as
// tools/test-windows.sh starts it. Every Wine program of the prefix ends at
// each restart: hold one only while the programs tested are not running.
#pragma once

#include <map>
#include <string>
#include <vector>

// Runs a command of the prefix ("wine64", "reg", ...) to its end with its
// output dropped; its exit code.
int run_in_prefix(const std::vector<std::string>& words);

class wine_ports_mapping {
public:
    // COM name to host device, e.g. {"COM3", "/dev/pts/4"}.
    explicit wine_ports_mapping(const std::map<std::string, std::string>& ports);
    ~wine_ports_mapping();
    wine_ports_mapping(const wine_ports_mapping&) = delete;
    wine_ports_mapping& operator=(const wine_ports_mapping&) = delete;

private:
    std::map<std::string, std::string> ports_;
};
