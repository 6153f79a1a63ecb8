// The serial ports of this machine, for the user to choose from and for the
// receiver search to try. Listing a port never opens it: opening a Bluetooth
// port starts a connection to the receiver, which can take seconds.
#pragma once

#include <string>
#include <vector>

struct serial_port_entry {
    std::string name;   // what to open: "COM3", "/dev/ttyACM0"
    std::string label;  // what a menu shows: "USB Serial Device (COM3)"
    bool searched;      // tried by the search for a receiver
};

// The ports of this machine: on Windows by number (COM2 before COM10); on
// Linux the search's candidates in the order it tries them, then the
// built-in serial ports, which it does not try.
std::vector<serial_port_entry> list_serial_ports();
