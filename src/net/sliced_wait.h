// Waits that a stop request cuts short: the reader's thread waits for a
// socket in slices of at most 100 ms and looks at the request between them,
// so that a shutdown never waits for a slow server or resolver.
#pragma once

#include <atomic>
#include <chrono>

#include "net/socket_api.h"

using steady_clock = std::chrono::steady_clock;

const std::chrono::milliseconds wait_slice(100);

// True once `stop` (which may be nullptr: never) is set.
bool stop_requested(const std::atomic<bool>* stop);

// What is left of the time until `deadline`, none when it has passed.
int milliseconds_until(steady_clock::time_point deadline);

enum class sliced_wait { ready, timed_out, failed, stopped };

// Waits until `socket` is writable (a connect has ended) or the deadline
// passes or `stop` is set.
sliced_wait wait_writable(net_socket& socket, steady_clock::time_point deadline,
                          const std::atomic<bool>* stop);
