// The line under the dashboard that says what the receiver is doing: the
// source, its speed, the fix and the satellites, or why there is none, e.g.
//   /dev/ttyACM0 · 9600 baud · 3D fix · 11 of 24 satellites · HDOP 0.8
//   COM3 · 4800 baud · no fix · 3 seen, 0 used · waiting 2:14
//   gpsd://localhost · no data for 8 s
// What counts up (the wait for the first fix, the silence) goes on counting
// with `now` between the receiver's updates.
#pragma once

#include <chrono>
#include <string>

#include "gps.h"

// In UTF-8.
std::string status_text(const gps_device& fix, std::chrono::steady_clock::time_point now);
