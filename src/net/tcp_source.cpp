#include "net/tcp_source.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/socket_io.h"

namespace {

using clock = std::chrono::steady_clock;

std::string connect_failure(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return "refused";
    case ETIMEDOUT:
        return "the server does not answer";
    case ENETUNREACH:
    case EHOSTUNREACH:
        return "no route to the host";
    default:
        return std::strerror(error);
    }
}

// A server whose link drops without a word (a boat's wireless network out
// of reach, a phone switched off) would leave the connection open for ever:
// probes after 10 quiet seconds tell within half a minute that it is gone.
// A server that is there but silent answers them and stays connected, as a
// silent port stays open.
void keep_alive(int fd)
{
    const int on = 1, idle_seconds = 10, interval_seconds = 5, probes = 3;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_seconds, sizeof idle_seconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_seconds, sizeof interval_seconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

std::string loss(int error)
{
    switch (error) {
    case ETIMEDOUT:
    case EHOSTUNREACH:
        return "the server stopped answering";
    case ECONNRESET:
        return "the server reset the connection";
    default:
        return std::strerror(error);
    }
}

// A non-blocking connect to one address, waited for until the deadline;
// the socket, or -1 with `failure` set.
int connect_to(const addrinfo& address, clock::time_point deadline, std::string& failure)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failure = std::strerror(errno);
        return -1;
    }
    int error = 0;
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            socklen_t size = sizeof error;
            error = ETIMEDOUT;
            if (wait_for(fd, POLLOUT, milliseconds_until(deadline)) == wait_result::ready)
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        }
    }
    if (error == 0) {
        keep_alive(fd);
        return fd;
    }
    ::close(fd);
    failure = connect_failure(error);
    return -1;
}

}  // namespace

std::string tcp_source::open(const std::string& host, const std::string& port, int timeout_ms)
{
    close();
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string failure;
    const address_list addresses = look_up(host, port, SOCK_STREAM, failure);
    // A name may stand for several addresses (localhost: ::1 and 127.0.0.1);
    // the first that takes the connection serves.
    for (const addrinfo* address = addresses.get(); address && fd_ < 0; address = address->ai_next)
        fd_ = connect_to(*address, deadline, failure);
    return fd_ >= 0 ? "" : failure;
}

bool tcp_source::read(line_splitter& lines, int timeout_ms, std::string& failure)
{
    if (wait_for(fd_, POLLIN, timeout_ms) == wait_result::timed_out)
        return true;
    char bytes[4096];
    for (;;) {
        const ssize_t count = recv(fd_, bytes, sizeof bytes, 0);
        if (count > 0) {
            lines.add(bytes, static_cast<std::size_t>(count));
            return true;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        failure = count == 0 ? "the server closed the connection" : loss(errno);
        lines.cut();
        close();
        return false;
    }
}

// What is sent is a request of a few dozen bytes on a fresh connection,
// which its socket buffer takes whole.
bool tcp_source::send(const std::string& text)
{
    const ssize_t count = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    return count == static_cast<ssize_t>(text.size());
}

void tcp_source::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
