#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket of `type` bound to 127.0.0.1 `port` (0: any free one), and the
// port it got.
int bound_socket(int type, int port, int& bound_port)
{
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback(port);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    bound_port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

loopback_server::loopback_server(std::function<void(int client)> serve, int port)
    : serve_(std::move(serve)), listener_(bound_socket(SOCK_STREAM, port, port_))
{
    if (listen(listener_, 4) != 0 || pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on a loopback port");
    thread_ = std::thread([this] { accept_connections(); });
}

loopback_server::~loopback_server()
{
    close(stop_[1]);
    // No connection is taken from here on: one that a client makes meanwhile
    // is refused, not left waiting in the queue.
    shutdown(listener_, SHUT_RDWR);
    const int client = client_.load();
    if (client >= 0)
        shutdown(client, SHUT_RDWR);
    thread_.join();
    close(stop_[0]);
    close(listener_);
}

void loopback_server::accept_connections()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 || waits[1].revents)
            return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        client_ = client;
        pollfd stopped = {stop_[0], POLLIN, 0};
        if (poll(&stopped, 1, 0) == 0)  // not destroyed before the store
            serve_(client);
        client_ = -1;
        close(client);
    }
}

bool send_all(int client, const std::string& bytes)
{
    std::string::size_type sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::string::size_type>(count);
    }
    return true;
}

void wait_for_close(int client)
{
    char byte;
    while (recv(client, &byte, 1, 0) > 0) {
    }
}

refusing_port::refusing_port() : fd_(bound_socket(SOCK_STREAM, 0, port_)) {}

refusing_port::~refusing_port()
{
    close(fd_);
}

stalled_port::stalled_port() : listener_(bound_socket(SOCK_STREAM, 0, port_))
{
    // A queue of no places holds one connection: the first request is
    // answered, the next ones are not.
    if (listen(listener_, 0) != 0)
        throw std::runtime_error("cannot listen on a loopback port");
    const sockaddr_in address = loopback(port_);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        queued_.push_back(fd);
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pollfd answered = {fd, POLLOUT, 0};
        if (poll(&answered, 1, 200) == 0)
            return;
    }
    throw std::runtime_error("the queue of a loopback port does not fill");
}

stalled_port::~stalled_port()
{
    for (const int fd : queued_)
        close(fd);
    close(listener_);
}

void send_datagram(int port, const std::string& bytes, const std::string& host)
{
    addrinfo hints = {};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* address = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &address) != 0)
        throw std::runtime_error("not a numeric address: " + host);
    const int fd = socket(address->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sendto(fd, bytes.data(), bytes.size(), 0, address->ai_addr, address->ai_addrlen);
    close(fd);
    freeaddrinfo(address);
}

int free_loopback_port(int type)
{
    int port = 0;
    close(bound_socket(type, 0, port));
    return port;
}

int on_a_free_port(int type, const std::function<bool(int port)>& start)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = free_loopback_port(type);
        if (start(port))
            return port;
    }
    throw std::runtime_error("no free loopback port served");
}
