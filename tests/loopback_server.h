// A TCP server on 127.0.0.1 for one test: it takes connections one after
// another and hands each to `serve` on a thread of its own. Destroying it
// ends the connection being served (its sends fail, its reads end) and
// closes the port.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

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

    std::function<void(int)> serve_;
    int listener_;
    int port_;
    int stop_[2];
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
    int fd_;
    int port_;
};

// Sends one UDP datagram to 127.0.0.1 `port`.
void send_datagram(int port, const std::string& bytes);

// A UDP port on 127.0.0.1 that is free now: bound and let go.
int free_udp_port();
