// One serial port, opened for reading or for writing, with the line settings
// of an NMEA 0183 receiver, read one text line at a time.
#pragma once

#include <string>

#include "platform/serial_api.h"

class serial_port {
public:
    bool write_mode;
    HANDLE handle;
    bool ready;

    serial_port(bool write_mode, std::string name);
    std::string get();
    void put(std::string text);
    void close_port();
};
