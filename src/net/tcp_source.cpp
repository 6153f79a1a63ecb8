#include "net/tcp_source.h"

#include "net/sliced_wait.h"

namespace {

std::string connect_failure(const socket_result& result)
{
    switch (result.outcome) {
    case socket_outcome::refused:
        return "refused";
    case socket_outcome::timed_out:
        return "the server does not answer";
    case socket_outcome::unreachable:
        return "no route to the host";
    default:
        return result.words;
    }
}

std::string loss(const socket_result& result)
{
    switch (result.outcome) {
    case socket_outcome::ended:
        return "the server closed the connection";
    case socket_outcome::timed_out:
    case socket_outcome::unreachable:
        return "the server stopped answering";
    case socket_outcome::reset:
        return "the server reset the connection";
    default:
        return result.words;
    }
}

// A non-blocking connect to one address, waited for until the deadline.
socket_result connect_to(net_socket& socket, const socket_address& address,
                         steady_clock::time_point deadline, const std::atomic<bool>* stop)
{
    socket_result result = socket.create(address, socket_kind::stream);
    if (result.outcome == socket_outcome::done)
        result = socket.start_connect(address);
    if (result.outcome != socket_outcome::in_progress)
        return result;
    switch (wait_writable(socket, deadline, stop)) {
    case sliced_wait::ready:
        return socket.connect_outcome();
    case sliced_wait::failed:
        return {socket_outcome::other, "the wait for the connection failed"};
    default:
        return {socket_outcome::timed_out, ""};
    }
}

}  // namespace

std::string tcp_source::open(const std::vector<socket_address>& addresses,
                             std::chrono::milliseconds per_address, const std::atomic<bool>* stop)
{
    socket_.close();
    std::string failure = "no address";
    // A name may stand for several addresses (localhost: ::1 and 127.0.0.1);
    // the first that takes the connection serves.
    for (const socket_address& address : addresses) {
        if (stop_requested(stop))
            break;
        net_socket socket;
        const socket_result result =
            connect_to(socket, address, steady_clock::now() + per_address, stop);
        if (result.outcome == socket_outcome::done) {
            // A server whose link drops without a word (a boat's wireless
            // network out of reach, a phone switched off) would leave the
            // connection open for ever: probes after 10 quiet seconds tell
            // within half a minute that it is gone. A server that is there
            // but silent answers them and stays connected, as a silent port
            // stays open.
            socket.keep_alive(10, 5, 3);
            socket_ = std::move(socket);
            return "";
        }
        failure = connect_failure(result);
    }
    return stop_requested(stop) ? "" : failure;
}

bool tcp_source::read(line_splitter& lines, int timeout_ms, std::string& failure)
{
    if (socket_.wait_readable(timeout_ms) == socket_wait::timed_out)
        return true;
    char bytes[4096];
    std::size_t count = 0;
    const socket_result result = socket_.receive(bytes, sizeof bytes, count);
    if (result.outcome == socket_outcome::done)
        lines.add(bytes, count);
    if (result.outcome == socket_outcome::done || result.outcome == socket_outcome::in_progress)
        return true;
    failure = loss(result);
    close(lines);
    return false;
}

void tcp_source::close(line_splitter& lines)
{
    if (socket_.is_open())
        lines.cut();
    socket_.close();
}
