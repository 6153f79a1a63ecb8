// Bytes from the network: cut into pieces as reads and datagrams bring them,
// through the line splitter, the daemon's report checks and the name parser.
// Every line must come out without a line feed and no longer than the limit,
// whatever the bytes and however they were cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/gpsd_source.h"
#include "line_splitter.h"
#include "net/network_name.h"

namespace {

const std::size_t max_line_length = 4096;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte sets the size of the pieces, the second whether they
    // are datagrams.
    const std::size_t piece = 1 + data[0] % 64 * 97;
    const bool datagrams = data[1] & 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    line_splitter splitter;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::string part = bytes.substr(at, piece);
        if (datagrams)
            splitter.add_datagram(part.data(), part.size());
        else
            splitter.add(part.data(), part.size());
    }
    splitter.cut();
    std::string line;
    while (splitter.next_line(line)) {
        check(line.find('\n') == std::string::npos);
        check(line.size() <= max_line_length);
        daemon_error(line);
        is_watch_answer(line);
    }

    if (is_network_source(bytes)) {
        const network_name name = parse_network_name(bytes);
        check(!name.problem.empty() || !name.port.empty());
    }
    return 0;
}
