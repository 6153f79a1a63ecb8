// Sentences that tests and benchmarks send the receiver.
#pragma once

#include <cstdio>
#include <string>

#include "gps.h"

// "$", the body, "*" and the body's checksum: a sentence as a receiver sends
// it, without its line end.
inline std::string checked(const std::string& body)
{
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "*%02X", nmea_checksum(body));
    return "$" + body + checksum;
}

// 12:35:19 UTC on 23/03/(20)94 at 48°07.038' N, 11°31.000' E, 22.4 knots on
// a course of 84.4°: every meter bar lit.
const std::string worked_example =
    checked("GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");

// South and west, standing still on a course of 360°: no bar lit.
const std::string south_west =
    checked("GPRMC,081836.000,A,3751.650,S,14507.360,W,000.0,360.0,130998,011.3,E");

// Leaves the receiver's fields as a poll that read the sentence on a
// connected port leaves them, for tests about what is drawn from them.
inline void receive(gps_device& gps, const std::string& sentence)
{
    gps.connected = true;
    gps.decode_line(sentence);
    gps.derive();
}
