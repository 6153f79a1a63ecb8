// A TCP connection to a server that sends NMEA 0183 text (a multiplexer, a
// chart plotter, a phone, or the GPS daemon).
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "line_splitter.h"
#include "net/socket_api.h"

class tcp_source {
public:
    // Connects to the first of `addresses` that takes the connection, giving
    // each `per_address` to answer: a first address whose packets are lost
    // costs that much, and no more. "" when connected, else why the last
    // address failed ("refused", ...); "" with no connection when `stop` was
    // set meanwhile.
    std::string open(const std::vector<socket_address>& addresses,
                     std::chrono::milliseconds per_address, const std::atomic<bool>* stop);

    bool is_open() const { return socket_.is_open(); }

    // Waits up to `timeout_ms` for bytes and gives what has come to `lines`.
    // False when the connection has ended: `lines` has dropped the line it
    // had begun and `failure` says how it ended.
    bool read(line_splitter& lines, int timeout_ms, std::string& failure);

    // Sends a short request; false when it could not go whole.
    bool send(const std::string& text) { return socket_.send(text); }

    // Ends the connection; a line begun on it is dropped.
    void close(line_splitter& lines);

private:
    net_socket socket_;
};
