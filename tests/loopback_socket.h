// The socket calls of the loopback helpers on POSIX and on Winsock, so that
// the tests of the network sources run on the host and under Wine alike.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

using socket_length = int;
const int send_without_signal = 0;
const int shut_both_ways = SD_BOTH;

inline int open_socket(int family, int type)
{
    return static_cast<int>(socket(family, type, 0));
}

inline void close_socket(int fd)
{
    closesocket(static_cast<SOCKET>(fd));
}

inline void set_non_blocking(int fd)
{
    u_long on = 1;
    ioctlsocket(static_cast<SOCKET>(fd), FIONBIO, &on);
}

inline int poll_sockets(pollfd* waits, unsigned count, int timeout_ms)
{
    return WSAPoll(waits, count, timeout_ms);
}

// Winsock counts its users: each helper is one for as long as it lives.
struct socket_library {
    socket_library()
    {
        WSADATA version;
        WSAStartup(MAKEWORD(2, 2), &version);
    }
    ~socket_library() { WSACleanup(); }
    socket_library(const socket_library&) = delete;
    socket_library& operator=(const socket_library&) = delete;
};
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using socket_length = socklen_t;
const int send_without_signal = MSG_NOSIGNAL;
const int shut_both_ways = SHUT_RDWR;

// Not inherited by the programs a test starts.
inline int open_socket(int family, int type)
{
    return socket(family, type | SOCK_CLOEXEC, 0);
}

inline void close_socket(int fd)
{
    close(fd);
}

inline void set_non_blocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

inline int poll_sockets(pollfd* waits, unsigned count, int timeout_ms)
{
    return poll(waits, count, timeout_ms);
}

// POSIX sockets need no starting.
struct socket_library {
    socket_library() {}
    ~socket_library() {}
    socket_library(const socket_library&) = delete;
    socket_library& operator=(const socket_library&) = delete;
};
#endif
