#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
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

// A TCP socket bound to 127.0.0.1 `port`, and the port it got.
int bound_socket(int port, int& bound_port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    : serve_(std::move(serve)), listener_(bound_socket(port, port_))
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

refusing_port::refusing_port() : fd_(bound_socket(0, port_)) {}

refusing_port::~refusing_port()
{
    close(fd_);
}

void send_datagram(int port, const std::string& bytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
           sizeof address);
    close(fd);
}

int free_udp_port()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    close(fd);
    return ntohs(address.sin_port);
}
