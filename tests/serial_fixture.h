// A serial port that a test opens and that closes itself, as gps_device
// closes each port it opens.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "serial.h"

struct open_port {
    std::unique_ptr<serial_port> port;
    explicit open_port(const std::string& name, bool write_mode = false)
        : port(new serial_port(write_mode, name))
    {
    }
    ~open_port() { port->close_port(); }
    serial_port* operator->() { return port.get(); }
};

// A port name that no device answers to.
#ifdef _WIN32
const char missing_port_name[] = "\\\\.\\COM250";
#else
const char missing_port_name[] = "/dev/fixwatch-no-such-port";
#endif

inline std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}
