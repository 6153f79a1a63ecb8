/*
 * Binds a datagram socket on the first listed address that accepts it, and hands each received
 * datagram, whole, to a line_splitter. every_local_address builds the candidate list with the IPv6
 * wildcard first, so open tries the dual-stack socket before the IPv4 one.
 */
#include "net/udp_source.h"

namespace {

// The largest datagram: one is read whole or not at all.
const std::size_t max_datagram = 65536;

}  // namespace

std::string udp_source::open(const std::vector<socket_address>& addresses)
{
    socket_.close();
    std::string failure = "no address";
    for (const socket_address& address : addresses) {
        net_socket socket;
        socket_result result = socket.create(address, socket_kind::datagram);
        if (result.outcome == socket_outcome::done)
            result = socket.bind_shared(address);
        if (result.outcome == socket_outcome::done) {
            socket_ = std::move(socket);
            return "";
        }
        // The result keeps the words of the last address that failed; an empty list returns "no
        // address".
        failure = result.words;
    }
    return failure;
}

void udp_source::read(line_splitter& lines, int timeout_ms)
{
    if (socket_.wait_readable(timeout_ms) != socket_wait::ready)
        return;
    // A fresh buffer the size of the largest datagram is made on each read, so an ordinary
    // datagram fits whole.
    std::string datagram(max_datagram, '\0');
    std::size_t count = 0;
    const socket_outcome outcome = socket_.receive(&datagram[0], datagram.size(), count).outcome;
    // An empty datagram reads as the end of a stream: it holds no line.
    if (outcome == socket_outcome::done)
        lines.add_datagram(datagram.data(), count);
}

std::vector<socket_address> every_local_address(const std::string& port)
{
    std::vector<socket_address> addresses;
    for (const char* any : {"::", "0.0.0.0"}) {
        // A failed lookup adds no address, and its reason is dropped.
        const address_lookup found = look_up(any, port, socket_kind::datagram);
        addresses.insert(addresses.end(), found.addresses.begin(), found.addresses.end());
    }
    return addresses;
}
