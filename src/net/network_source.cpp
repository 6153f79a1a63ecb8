#include "net/network_source.h"

#include "net/gpsd_source.h"
#include "net/socket_io.h"
#include "platform/port_report.h"

namespace {

using clock = std::chrono::steady_clock;

// As long as a serial port waits for a byte, so that a frame waits no
// longer on a network source than on a silent port.
const std::chrono::milliseconds wait_limit(500);
// A server that refuses or cannot be reached is tried once a second, not at
// every frame.
const std::chrono::seconds retry_interval(1);

}  // namespace

network_source::network_source(const std::string& port_name, const std::atomic<bool>*)
    : port_name_(port_name), name_(parse_network_name(port_name)), report_(port_name),
      next_attempt_(clock::now())
{
}

bool network_source::open()
{
    if (tcp_.is_open() || udp_.is_open())
        return true;
    if (clock::now() < next_attempt_)
        return false;
    if (connect())
        return true;
    next_attempt_ = clock::now() + retry_interval;
    return false;
}

bool network_source::connect()
{
    lines_.clear();
    if (!name_.problem.empty()) {
        report("cannot use: " + name_.problem);
        return false;
    }
    if (name_.kind == network_kind::udp) {
        const std::string failure = udp_.open(name_.host, name_.port);
        report(failure.empty() ? "listening" : "cannot listen: " + failure);
        return failure.empty();
    }
    std::string failure = tcp_.open(name_.host, name_.port, static_cast<int>(wait_limit.count()));
    if (failure.empty() && name_.kind == network_kind::gpsd &&
        !tcp_.send(watch_request(name_.device))) {
        tcp_.close();
        failure = "the daemon closed the connection";
    }
    if (failure == "refused" && name_.kind == network_kind::gpsd)
        failure += " (no GPS daemon listens there)";
    report(failure.empty() ? "connected" : "cannot connect: " + failure);
    return failure.empty();
}

std::string network_source::get()
{
    const clock::time_point deadline = clock::now() + wait_limit;
    std::string line;
    for (;;) {
        if (take_line(line))
            return line;
        if (!tcp_.is_open() && !udp_.is_open())
            return "";
        const int left = milliseconds_until(deadline);
        receive(left);
        if (left == 0)
            return take_line(line) ? line : "";
    }
}

void network_source::close()
{
    tcp_.close();
    udp_.close();
    lines_.clear();
}

bool network_source::take_line(std::string& line)
{
    while (lines_.next_line(line)) {
        if (name_.kind != network_kind::gpsd || !is_daemon_report(line))
            return true;
        const std::string error = daemon_error(line);
        if (!error.empty())
            report("the daemon says: " + error);
    }
    return false;
}

void network_source::receive(int timeout_ms)
{
    if (udp_.is_open()) {
        udp_.read(lines_, timeout_ms);
        return;
    }
    std::string failure;
    if (!tcp_.read(lines_, timeout_ms, failure))
        report("lost: " + failure);
}

void network_source::report(const std::string& state)
{
    report_.state(state);
}
