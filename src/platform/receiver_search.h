// Where a receiver is found when no port is named.
#pragma once

#include <string>
#include <vector>

// The devices under `device_root` named `prefix` and a number, in number
// order: ttyUSB2 before ttyUSB10.
std::vector<std::string> numbered_devices(const std::string& device_root,
                                          const std::string& prefix);

// Every receiver device under `device_root`, in the order they are tried.
// A by-id link and the device it points to both appear: the search tries
// the device again under its other name only when it moves on anyway.
std::vector<std::string> receiver_devices(const std::string& device_root);

// The first receiver device under `device_root` (normally /dev): a link in
// serial/by-id (sorted), then rfcomm*, ttyACM* and ttyUSB* (in number order),
// then serial0; "" when there is none. Never a ttyS*: every PC has those.
std::string find_receiver_device(const std::string& device_root);
