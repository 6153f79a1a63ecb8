// The Linux port list over any device and sysfs folder, for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/port_list.h"

// The ports under `device_root` (normally /dev), as the kernel describes them
// under `sys_root` (normally /sys):
// - serial/by-id/*: USB serial devices by maker, product and serial number,
//   the names that stay the same from one plugging to the next;
// - rfcomm*: Bluetooth serial links;
// - ttyACM*: devices that speak USB serial themselves, as most receivers do;
// - ttyUSB*: USB-to-serial adapters;
// - serial0: the Raspberry Pi's GPIO UART, where GPS HATs sit;
// then, not searched, ttyS* where a UART is really there. A device that a
// by-id link or serial0 points to is listed once, by the link.
std::vector<serial_port_entry> list_serial_ports(const std::string& device_root,
                                                 const std::string& sys_root);
