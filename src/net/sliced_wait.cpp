/*
 * Waits for a socket to become writable in pieces of at most wait_slice, checking the stop flag
 * before each piece, until the socket is ready or fails, the deadline passes, or a stop is seen.
 */
#include "net/sliced_wait.h"

#include <algorithm>

bool stop_requested(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

int milliseconds_until(steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

sliced_wait wait_writable(net_socket& socket, steady_clock::time_point deadline,
                          const std::atomic<bool>* stop)
{
    for (;;) {
        if (stop_requested(stop))
            return sliced_wait::stopped;
        const int left = milliseconds_until(deadline);
        switch (socket.wait_writable(std::min(left, static_cast<int>(wait_slice.count())))) {
        case socket_wait::ready:
            return sliced_wait::ready;
        case socket_wait::failed:
            return sliced_wait::failed;
        case socket_wait::timed_out:
            // Only a timeout on a piece that already ran to the deadline ends the wait: with 250
            // ms left, the pieces are 100, 100 and 50 ms.
            if (left <= wait_slice.count())
                return sliced_wait::timed_out;
        }
    }
}
