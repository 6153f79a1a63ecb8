// What a user is told about the serial port, on standard error: one line
// each time the port's state changes (opened, cannot be opened and why,
// lost). A port that is opened and closed for every frame in the same state
// says nothing more. A port has one name, its device's path, which says
// where it came from when a FIXWATCH_COMn variable named it.
#pragma once

#include <string>

// The device opened as `fd`: a serial line, or something that is not one.
void report_opened(const std::string& device, int fd);

// Opening the device failed with the system's error number `error`.
void report_open_failure(const std::string& device, int error);

// The open line hung up.
void report_lost(const std::string& device);

// What the search for a receiver found: a device, or "" for none.
void report_receiver_search(const std::string& found);

// Any other state of a port or network source, said when it differs from
// the last one said of it.
void report_port_state(const std::string& port, const std::string& state);
