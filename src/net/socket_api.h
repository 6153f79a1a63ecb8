// The few socket calls the network sources make, alike on every system:
// socket_posix.cpp implements them on POSIX sockets, socket_winsock.cpp on
// Winsock. A socket is
// non-blocking from its creation: no call here waits longer than it is
// told to.
//
// A socket belongs to the thread that reads its source; look_up() alone may
// run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class socket_kind { stream, datagram };

// One address and port in the system's own layout.
struct socket_address {
    std::vector<unsigned char> bytes;
};

struct address_lookup {
    std::vector<socket_address> addresses;
    std::string failure;  // why there are none: "no such host", ...
};

// The addresses of `host` with `port` (a decimal number) for sockets of
// `kind`. Takes as long as the system's resolver takes, which nothing can
// cut short.
address_lookup look_up(const std::string& host, const std::string& port, socket_kind kind);

// What became of a call, in the terms the sources tell apart; `other` comes
// with the system's own words.
enum class socket_outcome {
    done,
    in_progress,  // a connect goes on, or no byte is there yet
    ended,        // the peer closed the connection
    refused,
    timed_out,
    unreachable,
    reset,
    no_family,  // the system has no such address family (IPv6 turned off)
    other,
};

struct socket_result {
    socket_outcome outcome;
    std::string words;  // the system's description of the error
};

enum class socket_wait { ready, timed_out, failed };

class net_socket {
public:
    net_socket() = default;
    ~net_socket() { close(); }
    net_socket(net_socket&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    net_socket& operator=(net_socket&& other) noexcept
    {
        if (this != &other) {
            close();
            std::swap(handle_, other.handle_);
        }
        return *this;
    }
    net_socket(const net_socket&) = delete;
    net_socket& operator=(const net_socket&) = delete;

    // A new socket of `kind` for the family of `address`.
    socket_result create(const socket_address& address, socket_kind kind);

    bool is_open() const;

    // Starts connecting: done, in_progress or why not.
    socket_result start_connect(const socket_address& address);

    // How a connect that was in progress ended, once the socket is writable.
    socket_result connect_outcome();

    // Lets the system probe a connection that has been quiet for a while, so
    // that a peer gone without a word ends it.
    void keep_alive(int idle_seconds, int interval_seconds, int probes);

    // Binds to listen for datagrams at `address`. Other listeners may share
    // the port, and an IPv6 socket hears IPv4 senders as well.
    socket_result bind_shared(const socket_address& address);

    // Waits up to `timeout_ms` for bytes to read, or to be writable.
    socket_wait wait_readable(int timeout_ms);
    socket_wait wait_writable(int timeout_ms);

    // Reads what is there into `bytes`: done with `count` set, in_progress
    // when nothing is, ended when the peer has closed a stream.
    socket_result receive(char* bytes, std::size_t size, std::size_t& count);

    // Sends a short text whole; false when it could not go whole.
    bool send(const std::string& text);

    void close();

private:
    std::intptr_t handle_ = -1;
};
