// The receiver's side of a test line under Wine: the pseudo-terminal is
// opened by wine_pty_service on the host, which this object drives over a TCP
// connection to 127.0.0.1 on the port in FIXWATCH_PTY_SERVICE.
#include "pty_receiver.h"

#include <winsock2.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Turns the stored service_ value back into a SOCKET for each Winsock call.
SOCKET as_socket(std::uintptr_t value)
{
    return static_cast<SOCKET>(value);
}

// send may take fewer bytes than asked, so it loops until all are sent; zero or a failure throws.
void send_all(SOCKET service, const char* data, std::size_t size)
{
    while (size > 0) {
        const int sent = ::send(service, data, static_cast<int>(size), 0);
        if (sent <= 0)
            throw std::runtime_error("the pty service closed the connection");
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

// Loops the same way, because recv may return part of a message.
void receive_all(SOCKET service, char* data, std::size_t size)
{
    while (size > 0) {
        const int received = ::recv(service, data, static_cast<int>(size), 0);
        if (received <= 0)
            throw std::runtime_error("the pty service closed the connection");
        data += received;
        size -= static_cast<std::size_t>(received);
    }
}

// The length is four little-endian bytes: 05 00 00 00 gives 5. The top byte is widened to 32 bits
// before the shift by 24, so values of 0x80 and above do not overflow int.
std::string receive_message(SOCKET service)
{
    unsigned char length[4];
    receive_all(service, reinterpret_cast<char*>(length), 4);
    std::string payload(length[0] | length[1] << 8 | length[2] << 16 |
                            static_cast<std::uint32_t>(length[3]) << 24,
                        '\0');
    receive_all(service, &payload[0], payload.size());
    return payload;
}

// The service listens on loopback only, on the decimal port number held in the environment
// variable.
SOCKET connect_to_service()
{
    const char* port = std::getenv("FIXWATCH_PTY_SERVICE");
    if (port == nullptr)
        throw std::runtime_error("FIXWATCH_PTY_SERVICE names no pty service port");
    WSADATA winsock;
    WSAStartup(MAKEWORD(2, 2), &winsock);
    const SOCKET service = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    if (service == INVALID_SOCKET ||
        connect(service, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot reach the pty service");
    return service;
}

}  // namespace

// The service's first message is the port's Win32 name, so path_ is filled in before any request
// is made.
pty_receiver::pty_receiver() : service_(connect_to_service())
{
    path_ = receive_message(as_socket(service_));
}

pty_receiver::~pty_receiver()
{
    closesocket(as_socket(service_));
}

// One command byte, a four-byte little-endian length, then the payload; 'R' with "1000" goes out
// as 'R' 04 00 00 00 "1000". Each call waits for its single answer, so requests never overlap on
// the connection.
std::string pty_receiver::request(char command, const std::string& payload) const
{
    const std::uint32_t size = static_cast<std::uint32_t>(payload.size());
    const char header[5] = {command, static_cast<char>(size), static_cast<char>(size >> 8),
                            static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
    send_all(as_socket(service_), header, sizeof header);
    send_all(as_socket(service_), payload.data(), payload.size());
    return receive_message(as_socket(service_));
}

void pty_receiver::send(const std::string& bytes)
{
    request('S', bytes);
}

void pty_receiver::feed(std::string bytes)
{
    request('F', bytes);
}

void pty_receiver::finish_feed()
{
    request('W');
}

int pty_receiver::pending() const
{
    // The answer is the byte count as decimal text.
    return std::atoi(request('P').c_str());
}

std::string pty_receiver::receive(int timeout_ms)
{
    return request('R', std::to_string(timeout_ms));
}

void pty_receiver::hang_up()
{
    request('H');
}

std::string pty_receiver::line_settings()
{
    return request('T');
}
