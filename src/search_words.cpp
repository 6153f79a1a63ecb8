/*
 * Builds the two status-line messages of the receiver search by joining fixed phrases with port
 * names and the speed; both messages share the closing advice.
 */
#include "search_words.h"

namespace {

const char ellipsis[] = "\xE2\x80\xA6";  // U+2026, one character
const char way_out[] = "; choose the port in the Receiver menu";

}  // namespace

std::string looking_for_receiver(const std::string& port, unsigned long speed)
{
    return "looking for the receiver: " + port + " at " + std::to_string(speed) + " baud" +
           ellipsis;
}

std::string no_port_sends_nmea(const std::vector<std::string>& ports)
{
    // One port gets its own wording; otherwise each name but the first gets ", " before it, giving
    // "none of COM3, COM6, COM7 sends NMEA".
    if (ports.size() == 1)
        return ports.front() + " sends no NMEA" + way_out;
    std::string names;
    for (const std::string& port : ports)
        names += (names.empty() ? "" : ", ") + port;
    return "none of " + names + " sends NMEA" + way_out;
}
