// One serial port, opened for reading or for writing, with the line settings
// of an NMEA 0183 receiver at a given speed, read one text line at a time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "line_splitter.h"
#include "platform/serial_api.h"

class serial_port {
public:
    bool write_mode;
    HANDLE handle;
    bool ready;
    // Why the open failed (GetLastError), 0 when it did not.
    DWORD open_error;
    // A read failed: the line hung up or has a line error.
    bool line_failed;
    // Bytes read so far, whole lines or not.
    std::uint64_t bytes_received;
    // The bytes read, cut into lines; a line broken off by a read that
    // brought nothing is dropped there and counted.
    line_splitter lines;
    // Set from another thread, ends the line being read at the next byte or
    // read time-out; nullptr for none.
    const std::atomic<bool>* stop;

    // Opens the port at `baud_rate`, 4800 where none is given.
    serial_port(bool write_mode, std::string name, unsigned long baud_rate = 4800);
    std::string get();
    // A line as get() reads it, given up (and dropped) once the deadline
    // has passed with part of the line read.
    std::string get(std::chrono::steady_clock::time_point deadline);
    void put(std::string text);
    void close_port();
};
