// A receiver read over the network instead of a serial port: through the GPS
// daemon, from a TCP server or from UDP datagrams (names in network_name.h).
// Unlike a serial port it stays open across updates: connecting once per
// update would cost the server a connection each time, while an open one
// holds nothing from anyone. Each change of its state is said on standard
// error, once.
//
// The source belongs to the thread that reads the receiver; only the stop
// request comes from another thread. No wait of it outlasts a stop request
// by more than about 100 ms, a name lookup that hangs included.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "line_splitter.h"
#include "net/network_name.h"
#include "net/socket_api.h"
#include "net/tcp_source.h"
#include "net/udp_source.h"
#include "platform/port_report.h"

// Finds the addresses of a host: the system's look_up(), or a stand-in.
using name_lookup =
    std::function<address_lookup(const std::string& host, const std::string& port, socket_kind)>;

class network_source {
public:
    // `stop`, set by another thread, makes any wait give up within about
    // 100 ms; may be nullptr.
    network_source(const std::string& port_name, const std::atomic<bool>* stop);

    // The same, finding host names with `lookup` instead of the system's
    // resolver.
    network_source(const std::string& port_name, const std::atomic<bool>* stop,
                   name_lookup lookup);

    // Connects (TCP, the daemon) or starts listening (UDP) unless that is
    // done; true when open. The name is looked up once and its addresses
    // kept for reconnections, until none of them answers. After a failed try
    // it returns false at once until the back-off has passed: 1 s, doubling
    // with each failure up to 30 s.
    bool open();

    // The next whole line, without its line feed and with its carriage
    // return, as the serial port gives it; waits at most half a second in
    // all, and gives "" when none came meanwhile. The daemon's own reports
    // are skipped.
    std::string get();

    // False once a UDP or daemon source has given no line for 5 s; true again
    // with the next line. A TCP server that is silent but connected counts
    // as a silent port that is open.
    bool receiving() const { return receiving_; }

    // Lines dropped by the line cutter: cut off, or past the length cap.
    std::uint64_t lines_dropped() const { return lines_.dropped(); }
    // The oldest dropped line kept, as far as it arrived.
    bool next_cut_line(std::string& part) { return lines_.next_cut_line(part); }

    // What has been said of the source; its last state for the window.
    const port_report& report() const { return report_; }

    void close();

private:
    bool is_open() const { return tcp_.is_open() || udp_.is_open(); }
    std::string find_addresses();
    std::string connect();
    std::string watch_the_daemon();
    void back_off();
    bool take_line(std::string& line);
    void receive(int timeout_ms);
    void heard_a_line();
    void check_silence();

    const std::atomic<bool>* stop_;
    name_lookup lookup_;
    network_name name_;
    std::vector<socket_address> addresses_;
    tcp_source tcp_;
    udp_source udp_;
    line_splitter lines_;
    port_report report_;
    std::chrono::steady_clock::time_point next_attempt_;
    std::chrono::seconds retry_delay_;
    std::chrono::steady_clock::time_point last_line_;
    bool receiving_ = true;
};
