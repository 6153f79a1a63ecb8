// One serial port, opened for reading or for writing, with the line settings
// of an NMEA 0183 receiver at a given speed, read one text line at a time.
#pragma once

#include <chrono>
#include <string>

#include "platform/serial_api.h"

class serial_port {
public:
    bool write_mode;
    HANDLE handle;
    bool ready;

    // Opens the port at `baud_rate`, 4800 where none is given.
    serial_port(bool write_mode, std::string name, unsigned long baud_rate = 4800);
    std::string get();
    // A line as get() reads it, cut short once the deadline has passed with
    // part of the line read.
    std::string get(std::chrono::steady_clock::time_point deadline);
    void put(std::string text);
    void close_port();
};
