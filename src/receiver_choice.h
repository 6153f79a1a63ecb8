// Which receiver the window reads: the one named on the command line, else
// the one remembered, else the search for one; and what a choice in the
// "&Receiver" menu changes. Plain values, owned and changed by the window's
// thread; no window is needed to work them out.
#pragma once

#include <string>
#include <vector>

#include "gps.h"
#include "platform/port_list.h"
#include "settings.h"

// The receiver as the user names it: a port ("COM3", "/dev/ttyACM0"), a
// network source ("tcp://host:10110"), or "" to look for the receiver; a
// speed, or find_the_speed.
struct receiver_choice {
    std::string port;
    unsigned long baud = find_the_speed;
};

bool operator==(const receiver_choice& a, const receiver_choice& b);

// What the program starts reading, and what it remembers.
struct starting_receiver {
    receiver_choice choice;
    settings remembered;
    // `remembered` differs from what was loaded and is to be kept.
    bool remembered_changed = false;
    // Said once, on standard error and in the status line: a damaged
    // settings file, a remembered port that is gone. "" when there is none.
    std::string note;
};

// `named` is what the command line gave: a port, or "", and a speed, or
// find_the_speed. Each given part wins for this run; a network source named
// joins the recent list. A remembered port that is not among `ports` (and is
// not a network source) is dropped for the search, with a note.
starting_receiver choose_starting_receiver(const receiver_choice& named,
                                           const loaded_settings& loaded,
                                           const std::vector<serial_port_entry>& ports);

// The user chose `port` ("" for the search) or `baud` in the menu: the
// choice changes, and what is remembered becomes the whole choice, a network
// source joining the recent list.
void choose_port(receiver_choice& choice, settings& remembered, const std::string& port);
void choose_speed(receiver_choice& choice, settings& remembered, unsigned long baud);

// Why a name typed in the window cannot name a source, as --port would be
// told; "" when it can.
std::string chosen_source_problem(const std::string& name);

// The source the reader is given: a COM name in the form that reaches every
// COM port ("COM12" is "\\.\COM12"), as its device; "" is `searched`, the
// port the search starts from where the platform names one.
gps_source source_of(const receiver_choice& choice, const std::string& searched);

// The name by which a COM port is opened: "COM12", "com12" and "\\.\COM12"
// are all "\\.\COM12"; any other name stays as it is.
std::string port_name_of(const std::string& name);

// Whether `port` names one of `ports`, however its COM name is written.
bool is_listed(const std::string& port, const std::vector<serial_port_entry>& ports);

// The source and speed in use, in a line for the About box: "Reading COM3 at
// 9600 baud", "Reading tcp://192.168.1.5:10110", "Looking for the receiver".
// `latest` is what the reader last handed over.
std::string source_in_use(const receiver_choice& choice, const gps_device& latest);
