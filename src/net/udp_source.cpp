#include "net/udp_source.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/socket_io.h"

namespace {

// The largest datagram: one is read whole or not at all.
const std::size_t max_datagram = 65536;

// The socket bound to one address, or -1 with `failure` set.
int bind_to(const addrinfo& address, std::string& failure)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failure = std::strerror(errno);
        return -1;
    }
    // Other listeners on the port (a chart plotter, a second Fixwatch) keep
    // getting the broadcasts; and an IPv6 socket on every address hears
    // IPv4 senders too.
    const int yes = 1, no = 0;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (address.ai_family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    if (bind(fd, address.ai_addr, address.ai_addrlen) == 0)
        return fd;
    failure = std::strerror(errno);
    ::close(fd);
    return -1;
}

}  // namespace

std::string udp_source::open(const std::string& host, const std::string& port)
{
    close();
    std::string failure;
    const address_list addresses = look_up(host, port, SOCK_DGRAM, failure);
    for (const addrinfo* address = addresses.get(); address && fd_ < 0; address = address->ai_next)
        fd_ = bind_to(*address, failure);
    return fd_ >= 0 ? "" : failure;
}

void udp_source::read(line_splitter& lines, int timeout_ms)
{
    if (wait_for(fd_, POLLIN, timeout_ms) != wait_result::ready)
        return;
    std::vector<char> datagram(max_datagram);
    ssize_t count;
    do
        count = recv(fd_, datagram.data(), datagram.size(), 0);
    while (count < 0 && errno == EINTR);
    if (count >= 0)
        lines.add_datagram(datagram.data(), static_cast<std::size_t>(count));
}

void udp_source::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
