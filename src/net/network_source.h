// A receiver read over the network instead of a serial port: through the GPS
// daemon, from a TCP server or from UDP datagrams (names in network_name.h).
// Unlike a serial port it stays open across frames: connecting once per
// frame would cost the server a connection each time, while an open one
// holds nothing from anyone. Each change of its state is said on standard
// error, once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "line_splitter.h"
#include "platform/port_report.h"
#include "net/network_name.h"
#include "net/tcp_source.h"
#include "net/udp_source.h"

class network_source {
public:
    // `stop`, set by another thread, makes a wait give up; may be nullptr.
    network_source(const std::string& port_name, const std::atomic<bool>* stop = nullptr);

    // Connects, or starts listening, unless that is done; true when the
    // source is open. Waits at most half a second, and after a failed try
    // tries again no sooner than a second later.
    bool open();

    // The next line received, without its line feed and with its carriage
    // return, as the serial port gives it; waits at most half a second in
    // all, and gives "" when no whole line came meanwhile. The daemon's own
    // reports are skipped.
    std::string get();

    // False once a datagram or daemon source has given no line for a while.
    bool receiving() const { return true; }

    // Lines the line cutter dropped: cut off, or too long.
    std::uint64_t lines_dropped() const { return lines_.dropped(); }

    const port_report& report() const { return report_; }

    void close();

private:
    bool connect();
    bool take_line(std::string& line);
    void receive(int timeout_ms);
    void report(const std::string& state);

    std::string port_name_;
    network_name name_;
    tcp_source tcp_;
    udp_source udp_;
    line_splitter lines_;
    port_report report_;
    std::chrono::steady_clock::time_point next_attempt_;
};
