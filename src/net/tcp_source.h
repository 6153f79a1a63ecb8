// A TCP connection to a server that sends NMEA 0183 text (a multiplexer, a
// chart plotter, a phone, or the GPS daemon).
#pragma once

#include <string>

#include "line_splitter.h"

class tcp_source {
public:
    tcp_source() = default;
    ~tcp_source() { close(); }
    tcp_source(const tcp_source&) = delete;
    tcp_source& operator=(const tcp_source&) = delete;

    // Connects, waiting at most `timeout_ms` in all. Returns "" when
    // connected, else why not: "refused", "no such host", ...
    std::string open(const std::string& host, const std::string& port, int timeout_ms);

    bool is_open() const { return fd_ >= 0; }

    // Waits up to `timeout_ms` for bytes and gives what has come to `lines`.
    // False when the connection has ended; `lines` then holds its last line
    // whole and `failure` says how it ended.
    bool read(line_splitter& lines, int timeout_ms, std::string& failure);

    // Sends a short request; false when it could not go whole.
    bool send(const std::string& text);

    void close();

private:
    int fd_ = -1;
};
