// NMEA 0183 datagrams sent to this machine, broadcast or not, each holding
// one or more sentences.
#pragma once

#include <string>

#include "line_splitter.h"

class udp_source {
public:
    udp_source() = default;
    ~udp_source() { close(); }
    udp_source(const udp_source&) = delete;
    udp_source& operator=(const udp_source&) = delete;

    // Listens on the port, at the local address `host` or at every one when
    // it is empty. Returns "" when listening, else why not.
    std::string open(const std::string& host, const std::string& port);

    bool is_open() const { return fd_ >= 0; }

    // Waits up to `timeout_ms` for a datagram and gives it, whole, to
    // `lines`. One at a time: a flood of them is read no faster than its
    // lines are taken.
    void read(line_splitter& lines, int timeout_ms);

    void close();

private:
    int fd_ = -1;
};
