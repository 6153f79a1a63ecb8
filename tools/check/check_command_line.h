// The command line of fixwatch-check: the receiver's source as fixwatch
// takes it, how long to read it, and whether to print JSON.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "gps.h"

struct check_command {
    enum request_kind { run, show_usage, show_version, refuse };
    request_kind request = run;
    gps_source source;
    std::chrono::seconds reading_time{10};
    bool json = false;
    // Why the command line is refused.
    std::string complaint;
};

// The program's arguments, without its name. --help and --version win
// wherever they stand, the first of them; every other option may be given
// once.
check_command parse_check_command_line(const std::vector<std::string>& arguments);

std::string check_usage_text();
std::string check_version_text();
// The reason, then where to find the usage, each on a line of its own: what
// a refused command line prints on standard error.
std::string check_refusal_text(const check_command& command);

// The exit code of a refused command line.
const int check_usage_error = 2;
