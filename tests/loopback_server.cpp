#include "loopback_server.h"

#include <chrono>
#include <stdexcept>

#include "loopback_socket.h"

namespace {

// How often the server looks whether it is being destroyed while it waits
// for a connection.
const int accept_slice_ms = 50;

sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int type_of(socket_kind kind)
{
    return kind == socket_kind::stream ? SOCK_STREAM : SOCK_DGRAM;
}

// A socket of `kind` bound to 127.0.0.1 `port` (0: any free one), and the
// port it got.
int bound_socket(socket_kind kind, int port, int& bound_port)
{
    const int fd = open_socket(AF_INET, type_of(kind));
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in address = loopback(port);
    socket_length size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    bound_port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

loopback_server::loopback_server(std::function<void(int client)> serve, int port)
    : library_(new socket_library), serve_(std::move(serve)),
      listener_(bound_socket(socket_kind::stream, port, port_))
{
    if (listen(listener_, 4) != 0)
        throw std::runtime_error("cannot listen on a loopback port");
    thread_ = std::thread([this] { accept_connections(); });
}

loopback_server::~loopback_server()
{
    stopping_ = true;
    // No connection is taken from here on: one that a client makes meanwhile
    // is refused, not left waiting in the queue.
    shutdown(listener_, shut_both_ways);
    const int client = client_.load();
    if (client >= 0)
        shutdown(client, shut_both_ways);
    thread_.join();
    close_socket(listener_);
}

void loopback_server::accept_connections()
{
    while (!stopping_) {
        pollfd wait = {static_cast<decltype(pollfd::fd)>(listener_), POLLIN, 0};
        const int ready = poll_sockets(&wait, 1, accept_slice_ms);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        const int client = static_cast<int>(accept(listener_, nullptr, nullptr));
        if (client < 0)
            continue;
        client_ = client;
        if (!stopping_)  // not destroyed before the store
            serve_(client);
        client_ = -1;
        close_socket(client);
    }
}

bool send_all(int client, const std::string& bytes)
{
    std::string::size_type sent = 0;
    while (sent < bytes.size()) {
        const auto count = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent),
                                send_without_signal);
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

refusing_port::refusing_port()
    : library_(new socket_library), fd_(bound_socket(socket_kind::stream, 0, port_))
{
}

refusing_port::~refusing_port()
{
    close_socket(fd_);
}

stalled_port::stalled_port()
    : library_(new socket_library), listener_(bound_socket(socket_kind::stream, 0, port_))
{
    // A queue of no places holds one connection: the first request is
    // answered, the next ones are not.
    if (listen(listener_, 0) != 0)
        throw std::runtime_error("cannot listen on a loopback port");
    const sockaddr_in address = loopback(port_);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = open_socket(AF_INET, SOCK_STREAM);
        queued_.push_back(fd);
        set_non_blocking(fd);
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pollfd answered = {static_cast<decltype(pollfd::fd)>(fd), POLLOUT, 0};
        if (poll_sockets(&answered, 1, 200) == 0)
            return;
    }
    throw std::runtime_error("the queue of a loopback port does not fill");
}

stalled_port::~stalled_port()
{
    for (const int fd : queued_)
        close_socket(fd);
    close_socket(listener_);
}

void send_datagram(int port, const std::string& bytes, const std::string& host)
{
    const socket_library library;
    addrinfo hints = {};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* address = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &address) != 0)
        throw std::runtime_error("not a numeric address: " + host);
    const int fd = open_socket(address->ai_family, SOCK_DGRAM);
    sendto(fd, bytes.data(), static_cast<int>(bytes.size()), 0, address->ai_addr,
           static_cast<socket_length>(address->ai_addrlen));
    close_socket(fd);
    freeaddrinfo(address);
}

int free_loopback_port(socket_kind kind)
{
    const socket_library library;
    int port = 0;
    close_socket(bound_socket(kind, 0, port));
    return port;
}

int on_a_free_port(socket_kind kind, const std::function<bool(int port)>& start)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = free_loopback_port(kind);
        if (start(port))
            return port;
    }
    throw std::runtime_error("no free loopback port served");
}
