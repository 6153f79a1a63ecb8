// The Linux port list over any device and sysfs folder, for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/port_list.h"

// The ports under `device_root` (normally /dev), as the kernel describes them
// under `sys_root` (normally /sys): the receiver search's candidates in the
// order it tries them (platform/receiver_search.h), then, not searched,
// ttyS* where a UART is really there. A device that a by-id link or serial0
// points to is listed once, by the link. A by-id link is labelled with the
// product name the USB device gives, or else with its own name made
// readable.
std::vector<serial_port_entry> list_serial_ports(const std::string& device_root,
                                                 const std::string& sys_root);
