// Where the receiver is looked for when no port is named: one list per
// platform, tried in turn by the GPS link (gps.cpp), each port at every
// speed until one gives sentences.
#pragma once

#include <string>
#include <vector>

// The ports to try, in order, by the names they are opened by. On Windows
// COM5 first, then every port the system lists (port_list.h), by number; on
// Linux the devices that USB, Bluetooth and GPIO receivers appear as
// (receiver_search.h). Opens nothing.
std::vector<std::string> receiver_candidates();

// What is said when there is no port to try: where the search looks, and
// what the user can do about it.
extern const char no_receiver_port[];
