// What a typical NMEA 0183 receiver sends each second, and the scripted
// voyage and faults of the simulated receiver.
#pragma once

#include <string>
#include <vector>

struct fix {
    int year, month, day;  // full year
    int hours, minutes, seconds;
    double latitude;   // degrees, north positive
    double longitude;  // degrees, east positive, -180 to 180
    double speed_kn;
    double course;  // degrees, 0 to 360
    bool valid;
};

// "$" + body + "*" + checksum, ended by CR LF.
std::string sentence(const std::string& body);

// The sentences of one second: GGA, one GSA for each satellite system (GPS,
// GLONASS, Galileo, BeiDou, with NMEA 4.10 system ids), the GSV of one of
// the systems in turn (as a receiver at 4800 baud, where all of them would
// not fit in a second) and RMC. GGA, GSA and RMC come from `talker` ("GP"
// for a GPS receiver, "GN" for one that combines several satellite
// systems), GSV from each system's own talker (GP, GL, GA, GB). A fix that
// is not valid gives the empty fields of a receiver still searching, and
// satellites heard faintly or not at all.
std::vector<std::string> second_of(const fix& f, const std::string& talker);

// The voyage: a two-minute loop around the point where the equator meets
// the prime meridian, between 15° W and 15° E and 30° S and 30° N, through
// all four hemisphere pairs, the course turning full circle, the speed rising
// from 0 past 20 knots and falling again, and midnight of New Year's Eve at
// the halfway mark. There the dashboard's ring stays clear of the speed meter
// and of the wrap to the map's right edge, west of 18.7° W.
const int voyage_seconds = 120;
// A cold start: no fix for the first seconds of the voyage, only once.
const int cold_start_seconds = 8;
fix voyage_at(int second);

// One second of the fault scenario, its sentences from `talker`: its bytes,
// and whether the link is down for that second instead.
struct fault_second {
    std::string bytes;
    bool link_down;
};
const int fault_cycle_seconds = 30;
fault_second faults_at(int second, const std::string& talker);
