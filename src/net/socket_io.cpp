/*
 * Resolves a host and port into an addrinfo list owned by address_list, and polls one descriptor
 * until it is ready or a deadline passes; resolver error codes become short texts in `failure`.
 */
#include "net/socket_io.h"

#include <poll.h>

#include <cerrno>

address_list look_up(const std::string& host, const std::string& port, int type,
                     std::string& failure)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type;
    // With an empty host, a null name and AI_PASSIVE make the resolver give wildcard addresses for
    // binding; AI_NUMERICSERV accepts the port only as a number.
    hints.ai_flags = AI_NUMERICSERV | (host.empty() ? AI_PASSIVE : 0);
    addrinfo* list = nullptr;
    const int error =
        getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &list);
    switch (error) {
    case 0:
        break;
    case EAI_NONAME:
    case EAI_FAIL:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        failure = "no such host";
        break;
    case EAI_AGAIN:
        failure = "no such host (the name server does not answer)";
        break;
    default:
        failure = gai_strerror(error);
    }
    // On failure the list stays null, so the returned pointer is empty; on success `failure` is
    // left as it was.
    return address_list(list);
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

wait_result wait_for(int fd, short events, int timeout_ms)
{
    // The deadline is fixed once, so a poll cut short by a signal resumes with only the time that
    // remains.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd request = {fd, events, 0};
        const int result = poll(&request, 1, milliseconds_until(deadline));
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return wait_result::failed;
        return result == 0 ? wait_result::timed_out : wait_result::ready;
    }
}
