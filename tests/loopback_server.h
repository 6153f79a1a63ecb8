// Loopback sockets for the tests and benchmarks of the network sources, the
// one place that finds them ports. A socket the helper keeps itself is bound
// to port 0 and held, so that no one else can take its port; a port for a
// program that binds it itself is found free and tried again when someone
// took it meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/socket_api.h"

struct socket_library;

// A TCP server on 127.0.0.1 for one test: it takes connections one after
// another and hands each to `serve` on a thread of its own. Destroying it
// ends the connection being served (its sends fail, its reads end) and
// closes the port.
class loopback_server {
public:
    // `port` 0: any free port.
    explicit loopback_server(std::function<void(int client)> serve, int port = 0);
    ~loopback_server();
    loopback_server(const loopback_server&) = delete;
    loopback_server& operator=(const loopback_server&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    void accept_connections();

    std::unique_ptr<socket_library> library_;
    std::function<void(int)> serve_;
    int listener_;
    int port_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> client_{-1};
    std::thread thread_;
};

// Sends all of `bytes`; false once the client has gone.
bool send_all(int client, const std::string& bytes);

// Waits until the client closes its side or the server is destroyed.
void wait_for_close(int client);

// A loopback port that nothing listens on: bound, so that no one else takes
// it, but not listening, so that a connection is refused.
class refusing_port {
public:
    refusing_port();
    ~refusing_port();
    refusing_port(const refusing_port&) = delete;
    refusing_port& operator=(const refusing_port&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<socket_library> library_;
    int fd_;
    int port_;
};

// A loopback port whose connections hang, as if their packets were lost on
// the way: it listens, but its queue of connections not yet taken is full,
// and the system drops further requests without an answer.
class stalled_port {
public:
    stalled_port();
    ~stalled_port();
    stalled_port(const stalled_port&) = delete;
    stalled_port& operator=(const stalled_port&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<socket_library> library_;
    int listener_;
    int port_;
    std::vector<int> queued_;
};

// Sends one UDP datagram to `host` (a numeric loopback address) `port`.
void send_datagram(int port, const std::string& bytes, const std::string& host = "127.0.0.1");

// A port for sockets of `kind` on 127.0.0.1 that was free a moment ago, for
// a program that binds it itself where the test cannot tell whether it
// did; on_a_free_port where it can.
int free_loopback_port(socket_kind kind);

// For a program that binds its port itself: calls `start` with ports for
// sockets of `kind` on 127.0.0.1 that were free a moment ago, until it
// returns true, a few times at most, for another test may take the port in
// between. The port it started on; throws when none served.
int on_a_free_port(socket_kind kind, const std::function<bool(int port)>& start);
