// What fixwatch-check says after reading a source: the plain report, and the
// exit status that sums it up.
#pragma once

#include <chrono>
#include <string>

#include "gps.h"

// The exit status: a fix at the end, NMEA without a fix, no NMEA at all.
enum check_verdict { has_fix = 0, nmea_without_fix = 1, no_nmea = 3 };

check_verdict verdict_of(const gps_device& receiver);

// The report on `receiver` as the reading left it, `reading_time` after it
// started; `now` is the end of the reading. Lines of text, each ending in a
// line feed.
std::string check_report(const gps_device& receiver, std::chrono::seconds reading_time,
                         std::chrono::steady_clock::time_point now);
