// Where a receiver is found when no port is named.
#pragma once

#include <string>

// The first receiver device under `device_root` (normally /dev): a link in
// serial/by-id (sorted), then rfcomm*, ttyACM* and ttyUSB* (in number order),
// then serial0; "" when there is none. Never a ttyS*: every PC has those.
std::string find_receiver_device(const std::string& device_root);
