/*
 * Implements net_socket and look_up on POSIX sockets. Each failing call's errno goes through
 * result_of into a socket_outcome, and the system's words are kept only for outcomes the sources
 * do not name. Addresses are raw sockaddr bytes copied out of getaddrinfo, which address_of and
 * length_of hand back to the socket calls. Sockets are non-blocking from creation, so a connect is
 * started, then waited for with wait_writable, then judged by connect_outcome.
 */
#include "net/socket_api.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

int fd_of(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

socket_result result_of(int error)
{
    switch (error) {
    case 0:
        return {socket_outcome::done, ""};
    case EINPROGRESS:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where EWOULDBLOCK equals EAGAIN a second label would duplicate a case, so it is added only
    // when they differ.
    case EWOULDBLOCK:
#endif
        return {socket_outcome::in_progress, ""};
    case ECONNREFUSED:
        return {socket_outcome::refused, ""};
    case ETIMEDOUT:
        return {socket_outcome::timed_out, ""};
    case ENETUNREACH:
    case EHOSTUNREACH:
        return {socket_outcome::unreachable, ""};
    case ECONNRESET:
        return {socket_outcome::reset, ""};
    case EAFNOSUPPORT:
        return {socket_outcome::no_family, std::strerror(error)};
    default:
        return {socket_outcome::other, std::strerror(error)};
    }
}

std::string lookup_failure(int error)
{
    switch (error) {
    case EAI_NONAME:
    case EAI_FAIL:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return "no such host";
    case EAI_AGAIN:
        return "no such host (the name server does not answer)";
    default:
        return gai_strerror(error);
    }
}

socket_wait wait_for(int fd, short events, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd request = {fd, events, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Each pass recomputes the time left from the fixed deadline, clamped at zero, so an EINTR
        // restart never waits past the original timeout.
        const int result = poll(&request, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return socket_wait::failed;
        return result == 0 ? socket_wait::timed_out : socket_wait::ready;
    }
}

const sockaddr* address_of(const socket_address& address)
{
    return reinterpret_cast<const sockaddr*>(address.bytes.data());
}

socklen_t length_of(const socket_address& address)
{
    return static_cast<socklen_t>(address.bytes.size());
}

}  // namespace

address_lookup look_up(const std::string& host, const std::string& port, socket_kind kind)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = kind == socket_kind::stream ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    address_lookup found;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (error != 0) {
        found.failure = lookup_failure(error);
        return found;
    }
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
        // Each entry's address is copied byte for byte, so the list can be freed while the
        // addresses live on, in the resolver's order.
        found.addresses.push_back({{bytes, bytes + entry->ai_addrlen}});
    }
    freeaddrinfo(list);
    return found;
}

socket_result net_socket::create(const socket_address& address, socket_kind kind)
{
    // A socket already held is closed first, so create on an open net_socket replaces it.
    close();
    const int type = kind == socket_kind::stream ? SOCK_STREAM : SOCK_DGRAM;
    // Non-blocking and close-on-exec are set in the same call that makes the descriptor, so there
    // is no moment when it blocks or passes to a started program.
    const int fd = socket(address_of(address)->sa_family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return result_of(errno);
    handle_ = fd;
    return {socket_outcome::done, ""};
}

bool net_socket::is_open() const
{
    return handle_ >= 0;
}

socket_result net_socket::start_connect(const socket_address& address)
{
    // On a non-blocking socket a TCP connect normally fails with EINPROGRESS, which result_of
    // turns into in_progress.
    if (connect(fd_of(handle_), address_of(address), length_of(address)) == 0)
        return {socket_outcome::done, ""};
    return result_of(errno);
}

socket_result net_socket::connect_outcome()
{
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR yields the error the pending connect ended with, 0 when it succeeded; if getsockopt
    // itself fails, its own errno is reported.
    if (getsockopt(fd_of(handle_), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    return result_of(error);
}

void net_socket::keep_alive(int idle_seconds, int interval_seconds, int probes)
{
    const int fd = fd_of(handle_), on = 1;
    // Results are not checked. With tcp_source's 10, 5 and 3, the first probe goes after 10 quiet
    // seconds, then one every 5 seconds, and the connection ends after 3 go unanswered.
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_seconds, sizeof idle_seconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_seconds, sizeof interval_seconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

socket_result net_socket::bind_shared(const socket_address& address)
{
    const int fd = fd_of(handle_), yes = 1, no = 0;
    // SO_REUSEADDR lets other listeners bind the same port; turning IPV6_V6ONLY off lets an IPv6
    // wildcard socket receive IPv4 datagrams as mapped addresses.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (address_of(address)->sa_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    if (bind(fd, address_of(address), length_of(address)) == 0)
        return {socket_outcome::done, ""};
    return result_of(errno);
}

socket_wait net_socket::wait_readable(int timeout_ms)
{
    return wait_for(fd_of(handle_), POLLIN, timeout_ms);
}

socket_wait net_socket::wait_writable(int timeout_ms)
{
    return wait_for(fd_of(handle_), POLLOUT, timeout_ms);
}

socket_result net_socket::receive(char* bytes, std::size_t size, std::size_t& count)
{
    for (;;) {
        // A signal that interrupts recv makes it retry. A return of 0 means the peer closed a
        // stream or, on a datagram socket, an empty datagram arrived.
        const ssize_t received = recv(fd_of(handle_), bytes, size, 0);
        if (received > 0) {
            count = static_cast<std::size_t>(received);
            return {socket_outcome::done, ""};
        }
        if (received == 0)
            return {socket_outcome::ended, ""};
        if (errno != EINTR)
            return result_of(errno);
    }
}

bool net_socket::send(const std::string& text)
{
    // MSG_NOSIGNAL keeps a send to a closed connection from raising SIGPIPE, so it shows only as a
    // short count; a partial send also counts as failure.
    const ssize_t count = ::send(fd_of(handle_), text.data(), text.size(), MSG_NOSIGNAL);
    return count == static_cast<ssize_t>(text.size());
}

void net_socket::close()
{
    if (handle_ >= 0)
        ::close(fd_of(handle_));
    // close may be called any number of times; -1 marks no socket, which is what is_open tests.
    handle_ = -1;
}
