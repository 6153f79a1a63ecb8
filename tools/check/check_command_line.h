// The command line of fixwatch-check: the receiver's source as fixwatch
// takes it, how long to read it, and whether to print JSON.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "gps.h"

struct check_command {
    gps_source source;
    std::chrono::seconds reading_time{10};
    bool json = false;
};

// The program's arguments, without its name, into `command`. Returns why
// they cannot be taken, or "" when they can. Every option may be given
// once; --port and --baud are taken and refused as fixwatch takes them.
// --help and --version are not looked at here: they win wherever they
// stand (answer_on_the_console).
std::string parse_check_command_line(const std::vector<std::string>& arguments,
                                     check_command& command);

// What --help shows.
std::string check_usage_text();
