#include "net/network_source.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "net/gpsd_source.h"
#include "net/sliced_wait.h"

namespace {

// As long as a serial port waits for a byte, so that an update waits no
// longer on a network source than on a silent port.
const std::chrono::milliseconds read_limit(500);
// Each address of a name gets this long to take a connection, and the
// daemon as long to answer the watch request: enough for a server across
// the world, and a first address whose packets are lost costs no more.
const std::chrono::milliseconds connect_limit(3000);
// A source that failed is tried again after a second, then after twice as
// long at each failure up to half a minute: a server that is away for the
// night is not asked once a second.
const std::chrono::seconds first_retry(1);
const std::chrono::seconds longest_retry(30);
// A datagram sender or a daemon that has sent no line for this long counts
// as gone; the daemon goes on holding a connection whose receiver is away.
const std::chrono::seconds silence_limit(5);

// A lookup on a thread of its own, shared with the thread that waits for
// it: the resolver cannot be interrupted, so a waiter told to stop leaves
// it to finish alone, and its result is dropped with the last owner.
struct lookup_in_flight {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    address_lookup result;
};

// The addresses of `host`; false when `stop` was set first.
bool look_up_until_stopped(const name_lookup& lookup, const std::string& host,
                           const std::string& port, socket_kind kind,
                           const std::atomic<bool>* stop, address_lookup& found)
{
    const auto flight = std::make_shared<lookup_in_flight>();
    std::thread([flight, lookup, host, port, kind] {
        address_lookup result = lookup(host, port, kind);
        const std::lock_guard<std::mutex> hold(flight->lock);
        flight->result = std::move(result);
        flight->done = true;
        flight->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(flight->lock);
    while (!flight->done) {
        if (stop_requested(stop))
            return false;
        flight->finished.wait_for(hold, wait_slice);
    }
    found = std::move(flight->result);
    return true;
}

}  // namespace

network_source::network_source(const std::string& port_name, const std::atomic<bool>* stop)
    : network_source(port_name, stop, look_up)
{
}

network_source::network_source(const std::string& port_name, const std::atomic<bool>* stop,
                               name_lookup lookup)
    : stop_(stop), lookup_(std::move(lookup)), name_(parse_network_name(port_name)),
      report_(port_name), next_attempt_(steady_clock::now()), retry_delay_(first_retry)
{
}

bool network_source::open()
{
    if (is_open())
        return true;
    if (stop_requested(stop_) || steady_clock::now() < next_attempt_)
        return false;
    const std::string failure = connect();
    if (stop_requested(stop_)) {
        close();
        return false;
    }
    if (!failure.empty()) {
        report_.state(failure);
        back_off();
        return false;
    }
    retry_delay_ = first_retry;
    last_line_ = steady_clock::now();
    receiving_ = true;
    report_.state(name_.kind == network_kind::udp ? "listening" : "connected");
    return true;
}

// Why the source could not be opened, in the words said to the user; ""
// when it is open or a stop was requested.
std::string network_source::connect()
{
    if (!name_.problem.empty())
        return "cannot use: " + name_.problem;
    lines_.clear();
    const bool udp = name_.kind == network_kind::udp;
    std::string failure = find_addresses();
    if (failure.empty() && !stop_requested(stop_))
        failure = udp ? udp_.open(addresses_) : tcp_.open(addresses_, connect_limit, stop_);
    if (!failure.empty()) {
        // None of the addresses served: the name may stand for others now.
        addresses_.clear();
        if (failure == "refused" && name_.kind == network_kind::gpsd)
            failure += " (no GPS daemon listens there)";
        return (udp ? "cannot listen: " : "cannot connect: ") + failure;
    }
    if (name_.kind != network_kind::gpsd || !is_open())
        return "";
    failure = watch_the_daemon();
    if (failure.empty())
        return "";
    tcp_.close(lines_);
    return "cannot open: " + failure;
}

// Fills in the addresses unless they are known; why there are none, ""
// when there are or a stop was requested.
std::string network_source::find_addresses()
{
    if (!addresses_.empty())
        return "";
    if (name_.kind == network_kind::udp && name_.host.empty()) {
        addresses_ = every_local_address(name_.port);
        return "";
    }
    const socket_kind kind =
        name_.kind == network_kind::udp ? socket_kind::datagram : socket_kind::stream;
    address_lookup found;
    if (!look_up_until_stopped(lookup_, name_.host, name_.port, kind, stop_, found))
        return "";
    addresses_ = std::move(found.addresses);
    if (addresses_.empty() && found.failure.empty())
        return "no such host";
    return found.failure;
}

// The daemon answers a watch request with a report of the class WATCH, or
// of the class ERROR when it knows no such device. Only its reports come
// before that answer; the sentences after it stay for get().
std::string network_source::watch_the_daemon()
{
    if (!tcp_.send(watch_request(name_.device)))
        return "the daemon closed the connection";
    const auto deadline = steady_clock::now() + connect_limit;
    std::string line, failure;
    for (;;) {
        while (lines_.next_line(line)) {
            const std::string error = daemon_error(line);
            if (!error.empty())
                return "the daemon says: " + error;
            if (is_watch_answer(line))
                return "";
        }
        const int left = milliseconds_until(deadline);
        if (stop_requested(stop_))
            return "";
        if (left == 0)
            return "no answer from a GPS daemon there";
        if (!tcp_.read(lines_, std::min(left, static_cast<int>(wait_slice.count())), failure))
            return failure;
    }
}

void network_source::back_off()
{
    next_attempt_ = steady_clock::now() + retry_delay_;
    retry_delay_ = std::min(retry_delay_ * 2, longest_retry);
}

std::string network_source::get()
{
    const auto deadline = steady_clock::now() + read_limit;
    std::string line;
    while (!take_line(line)) {
        const int left = milliseconds_until(deadline);
        if (!is_open() || left == 0 || stop_requested(stop_)) {
            check_silence();
            return "";
        }
        receive(std::min(left, static_cast<int>(wait_slice.count())));
    }
    heard_a_line();
    return line;
}

void network_source::close()
{
    tcp_.close(lines_);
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
            report_.state("the daemon says: " + error);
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
    if (!tcp_.read(lines_, timeout_ms, failure)) {
        report_.state("lost: " + failure);
        back_off();
    }
}

void network_source::heard_a_line()
{
    last_line_ = steady_clock::now();
    if (receiving_)
        return;
    receiving_ = true;
    report_.state("receiving again");
}

void network_source::check_silence()
{
    if (name_.kind == network_kind::tcp || !is_open() || !receiving_ ||
        steady_clock::now() - last_line_ < silence_limit)
        return;
    receiving_ = false;
    report_.state("nothing received for 5 s");
}
