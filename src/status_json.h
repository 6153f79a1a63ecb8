// The receiver's state as one JSON object, the line a console check prints
// per update: the last RMC's time, status and position, the fix, and the
// satellite table with the GPS daemon's system numbers.
#pragma once

#include <string>

#include "satellites.h"

// {"time", "status", "lat", "lon", "fix", "used", "seen", "hdop", "pdop",
// "vdop", "alt", "ttff", "satellites": [{"gnssid", "svid", "el", "az",
// "ss", "used"}, ...]}, with null for what the receiver has not sent, on
// one line without a line end.
std::string status_json(const receiver_status& status);
