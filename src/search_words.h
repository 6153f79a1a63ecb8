// What the status line says while the receiver is looked for, port by port
// and speed by speed:
//   looking for the receiver: COM3 at 9600 baud…
//   none of COM3, COM6, COM7 sends NMEA; choose the port in the Receiver menu
#pragma once

#include <string>
#include <vector>

// The port about to be tried, as the user knows it, and its speed. In UTF-8.
std::string looking_for_receiver(const std::string& port, unsigned long speed);

// After a whole round in vain: the ports that were there but gave no
// sentence, in the order tried (at least one).
std::string no_port_sends_nmea(const std::vector<std::string>& ports);
