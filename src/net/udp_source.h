// NMEA 0183 datagrams sent to this machine, broadcast or not, each holding
// one or more sentences.
#pragma once

#include <string>
#include <vector>

#include "line_splitter.h"
#include "net/socket_api.h"

class udp_source {
public:
    // Listens on the first of `addresses` that can be bound. "" when
    // listening, else why not.
    std::string open(const std::vector<socket_address>& addresses);

    bool is_open() const { return socket_.is_open(); }

    // Waits up to `timeout_ms` for a datagram and gives it, whole, to
    // `lines`. One at a time: a flood of them is read no faster than its
    // lines are taken.
    void read(line_splitter& lines, int timeout_ms);

    void close() { socket_.close(); }

private:
    net_socket socket_;
};

// The addresses that stand for every local address with `port`: IPv6
// first, whose socket hears IPv4 senders too, then IPv4 for a system
// without IPv6.
std::vector<socket_address> every_local_address(const std::string& port);
