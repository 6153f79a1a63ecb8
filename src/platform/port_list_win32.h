// The Windows port list in its two parts, for tests: the COM names that the
// registry holds, and their friendly names from SetupAPI, which Wine does not
// give.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/port_list.h"

// A COM name ("COM3") and the name Device Manager shows for it
// ("USB Serial Device (COM3)").
using friendly_port_names = std::map<std::string, std::string>;

// The friendly names of the devices of the Ports class that are present.
friendly_port_names ports_class_friendly_names();

// The COM names in the string values of the key `path` below `root`, by
// number, each labelled with its name in `friendly` or else with itself.
// The system keeps its ports in HKLM\HARDWARE\DEVICEMAP\SERIALCOMM.
std::vector<serial_port_entry> list_serial_ports(HKEY root, const std::string& path,
                                                 const friendly_port_names& friendly);

// The ports the search for a receiver tries, by their device names
// ("\\.\COM3"): COM5 first, then the searched ones of `ports` in their order.
std::vector<std::string> receiver_candidates(const std::vector<serial_port_entry>& ports);
