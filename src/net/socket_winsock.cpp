/*
 * Implements net_socket and look_up on Winsock. Each created socket holds one WSAStartup that
 * close balances with WSACleanup, and look_up starts and cleans up around its own lookup. Errors
 * come from WSAGetLastError through result_of, with FormatMessage text for outcomes the sources do
 * not name. Sockets are made non-blocking right after creation.
 */
#include "net/socket_api.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>


// Winsock counts the uses of it: each socket and each lookup starts it and
// ends it again, so no state of the program's own says whether it runs.

namespace {

SOCKET socket_of(std::intptr_t handle)
{
    return static_cast<SOCKET>(handle);
}

std::string system_words(int error)
{
    char text[256] = "";
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string words(text, length);
    // System messages end in a period and a line break, which are stripped so the words fit inside
    // a sentence; when nothing is left, "error " and the code are given instead.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : words;
}

socket_result result_of(int error)
{
    switch (error) {
    case 0:
        return {socket_outcome::done, ""};
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
        return {socket_outcome::in_progress, ""};
    case WSAECONNREFUSED:
        return {socket_outcome::refused, ""};
    case WSAETIMEDOUT:
        return {socket_outcome::timed_out, ""};
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
        return {socket_outcome::unreachable, ""};
    case WSAECONNRESET:
    // An aborted connection is reported as reset, just like one the peer reset.
    case WSAECONNABORTED:
        return {socket_outcome::reset, ""};
    case WSAEAFNOSUPPORT:
        return {socket_outcome::no_family, system_words(error)};
    default:
        return {socket_outcome::other, system_words(error)};
    }
}

std::string lookup_failure(int error)
{
    switch (error) {
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case WSANO_RECOVERY:
        return "no such host";
    case WSATRY_AGAIN:
        return "no such host (the name server does not answer)";
    default:
        return system_words(error);
    }
}

bool start_winsock()
{
    WSADATA version;
    // Asks for Winsock 2.2; when this fails, neither a socket nor a lookup can go ahead.
    return WSAStartup(MAKEWORD(2, 2), &version) == 0;
}

// A connect that fails is told among the exceptions, not the writable
// sockets, so both are waited for.
socket_wait wait_for(SOCKET socket, bool writable, int timeout_ms)
{
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    // The timeout is split into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
    timeval timeout = {timeout_ms / 1000, timeout_ms % 1000 * 1000};
    // Winsock ignores the first argument. The socket always sits in the exception set as well as
    // the read or write set, and either firing counts as ready, so the caller learns what happened
    // from connect_outcome or receive.
    const int result = select(0, writable ? nullptr : &ready, writable ? &ready : nullptr,
                              &failed, &timeout);
    if (result == SOCKET_ERROR)
        return socket_wait::failed;
    return result == 0 ? socket_wait::timed_out : socket_wait::ready;
}

const sockaddr* address_of(const socket_address& address)
{
    return reinterpret_cast<const sockaddr*>(address.bytes.data());
}

int length_of(const socket_address& address)
{
    return static_cast<int>(address.bytes.size());
}

}  // namespace

address_lookup look_up(const std::string& host, const std::string& port, socket_kind kind)
{
    address_lookup found;
    // The lookup takes and gives back its own startup, so it needs no open socket.
    if (!start_winsock()) {
        found.failure = "the network is not available";
        return found;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = kind == socket_kind::stream ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    if (error != 0) {
        found.failure = lookup_failure(error);
    } else {
        for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(entry->ai_addr);
            found.addresses.push_back({{bytes, bytes + entry->ai_addrlen}});
        }
        freeaddrinfo(list);
    }
    // Reached after success and failure alike, balancing the startup above.
    WSACleanup();
    return found;
}

socket_result net_socket::create(const socket_address& address, socket_kind kind)
{
    close();
    // The startup taken here is held until close, or given back at once when the socket cannot be
    // made.
    if (!start_winsock())
        return {socket_outcome::other, "the network is not available"};
    const int type = kind == socket_kind::stream ? SOCK_STREAM : SOCK_DGRAM;
    const SOCKET socket = ::socket(address_of(address)->sa_family, type, 0);
    if (socket == INVALID_SOCKET) {
        const socket_result result = result_of(WSAGetLastError());
        WSACleanup();
        return result;
    }
    // Not inherited by programs started meanwhile, and never blocking.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    u_long non_blocking = 1;
    // A connect then fails with WSAEWOULDBLOCK, which result_of maps to in_progress.
    ioctlsocket(socket, FIONBIO, &non_blocking);
    handle_ = static_cast<std::intptr_t>(socket);
    return {socket_outcome::done, ""};
}

bool net_socket::is_open() const
{
    // INVALID_SOCKET is never stored, so -1 alone marks no socket.
    return handle_ != -1;
}

socket_result net_socket::start_connect(const socket_address& address)
{
    if (connect(socket_of(handle_), address_of(address), length_of(address)) == 0)
        return {socket_outcome::done, ""};
    return result_of(WSAGetLastError());
}

socket_result net_socket::connect_outcome()
{
    int error = 0;
    int size = sizeof error;
    // SO_ERROR gives the error the pending connect ended with, 0 on success; getsockopt takes the
    // value through a char pointer.
    if (getsockopt(socket_of(handle_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &size) != 0)
        error = WSAGetLastError();
    return result_of(error);
}

// Windows sends its own number of probes (ten) before it gives up.
void net_socket::keep_alive(int idle_seconds, int interval_seconds, int)
{
    // The fields are on/off, idle time and interval, both in milliseconds: 10 and 5 seconds become
    // 10000 and 5000.
    tcp_keepalive settings = {1, static_cast<ULONG>(idle_seconds) * 1000,
                              static_cast<ULONG>(interval_seconds) * 1000};
    DWORD returned = 0;
    WSAIoctl(socket_of(handle_), SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0,
             &returned, nullptr, nullptr);
}

socket_result net_socket::bind_shared(const socket_address& address)
{
    const SOCKET socket = socket_of(handle_);
    const BOOL yes = TRUE;
    const DWORD no = 0;
    // As on POSIX, SO_REUSEADDR shares the port and IPV6_V6ONLY off lets an IPv6 socket hear IPv4
    // senders; results are not checked.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    if (address_of(address)->sa_family == AF_INET6)
        setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&no),
                   sizeof no);
    if (bind(socket, address_of(address), length_of(address)) == 0)
        return {socket_outcome::done, ""};
    return result_of(WSAGetLastError());
}

socket_wait net_socket::wait_readable(int timeout_ms)
{
    return wait_for(socket_of(handle_), false, timeout_ms);
}

socket_wait net_socket::wait_writable(int timeout_ms)
{
    return wait_for(socket_of(handle_), true, timeout_ms);
}

socket_result net_socket::receive(char* bytes, std::size_t size, std::size_t& count)
{
    // A return of 0 means a closed stream or an empty datagram; with nothing to read, recv fails
    // with WSAEWOULDBLOCK, which maps to in_progress.
    const int received = recv(socket_of(handle_), bytes, static_cast<int>(size), 0);
    if (received > 0) {
        count = static_cast<std::size_t>(received);
        return {socket_outcome::done, ""};
    }
    if (received == 0)
        return {socket_outcome::ended, ""};
    return result_of(WSAGetLastError());
}

bool net_socket::send(const std::string& text)
{
    const int count = ::send(socket_of(handle_), text.data(), static_cast<int>(text.size()), 0);
    return count == static_cast<int>(text.size());
}

void net_socket::close()
{
    if (handle_ == -1)
        return;
    closesocket(socket_of(handle_));
    // This gives back the startup taken in create; -1 then marks the object empty, so a second
    // close does nothing.
    WSACleanup();
    handle_ = -1;
}
