// What the TCP and UDP sources share: looking a host up, and waiting for
// bytes without holding the caller past its time.
#pragma once

#include <netdb.h>

#include <chrono>
#include <memory>
#include <string>

struct address_list_deleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using address_list = std::unique_ptr<addrinfo, address_list_deleter>;

// The addresses of `host` (every local address when empty) and the port,
// for sockets of `type`; none, and `failure` says why, when the lookup fails.
address_list look_up(const std::string& host, const std::string& port, int type,
                     std::string& failure);

// What is left of the time until `deadline`, none when it has passed.
int milliseconds_until(std::chrono::steady_clock::time_point deadline);

enum class wait_result { ready, timed_out, failed };

// Waits up to `timeout_ms` for `fd` to be ready for `events`.
wait_result wait_for(int fd, short events, int timeout_ms);
