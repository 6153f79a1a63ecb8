// The line under the dashboard that says what the receiver is doing: the
// source, its speed, the fix and the satellites, or why there is none, e.g.
//   /dev/ttyACM0 · 9600 baud · 3D fix · 11 of 24 satellites · HDOP 0.8
#pragma once

#include <chrono>
#include <string>

#include "gps.h"

// In UTF-8.
std::string status_text(const gps_device& fix, std::chrono::steady_clock::time_point now);
