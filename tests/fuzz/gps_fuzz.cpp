// Received bytes, cut into lines as the serial port cuts them, through the
// sentence check, the decoder and the derivation; the derived fields must agree with the texts
// whatever the bytes were, and the satellite table holds each satellite once,
// in order, used only with a signal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gps.h"

namespace {

const std::size_t max_line_length = 4096;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

std::string formatted(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    gps_device gps("unused", "unused");
    const std::string received(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start < received.size()) {
        std::size_t end = received.find('\n', start);
        if (end == std::string::npos)
            end = received.size();
        const std::size_t length = std::min(end - start, max_line_length);
        const std::string line = received.substr(start, length);
        const bool valid = is_valid_sentence(line);
        check(!valid || line[0] == '$');
        gps.decode_line(line);
        if (length < end - start)
            gps.receiver.count_cut_line();
        start += length + (length == end - start ? 1 : 0);
    }
    gps.derive();

    check(gps.north == (gps.ns_hemisphere == "Northern Hemisphere"));
    check(gps.west == (gps.ew_hemisphere == "Western Hemisphere"));
    check(gps.kn_text == formatted(gps.speed_kn) || gps.kn_text.size() > 60);
    check(gps.kn_text.compare(0, 19, gps.kn_buf) == 0);
    check(gps.hours.size() <= 2 && gps.lon_degrees.size() <= 3 && gps.lat_tenths.size() <= 1);
    check(gps.year.empty() || gps.year.compare(0, 2, "20") == 0);

    const std::vector<satellite>& table = gps.receiver.satellites();
    for (std::size_t i = 0; i < table.size(); ++i) {
        check(table[i].svid > 0);
        check(!table[i].used || table[i].signal);
        check(table[i].elevation.has_value() == table[i].azimuth.has_value());
        check(i == 0 || static_cast<int>(table[i - 1].system) < static_cast<int>(table[i].system) ||
              (table[i - 1].system == table[i].system && table[i - 1].svid < table[i].svid));
    }
    const link_figures& link = gps.receiver.link();
    check(link.sentences >= 0 && link.dropped_checksum >= 0 && link.dropped_not_nmea >= 0);
    check(gps.receiver.satellites_used() <= static_cast<int>(table.size()));
    return 0;
}
