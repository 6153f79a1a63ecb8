// The options that name the receiver's source, --port NAME and --baud N, as
// every program that reads a receiver takes them: the window and the console
// check name a source, and refuse one, the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gps.h"

// The source when no option names one: the port named by FIXWATCH_COM5
// where that is set, else none (the receiver is looked for), at the speed
// found. A port is named by its device (port_device).
gps_source default_source();

// The name by which a COM port is opened: "COM12", "com12" and "\\.\COM12"
// are all "\\.\COM12"; any other name stays as it is.
std::string port_name_of(const std::string& name);

// --port or --baud.
bool is_source_option(const std::string& argument);

// Takes the source option at arguments[i] and its value, the next argument,
// into `source`, and leaves i at the value. `given` holds the options taken
// so far and gets this one. Returns why it cannot, or "" when it took them:
// the value is missing, the option was given before, the speed is not one
// a receiver uses, or the name can never be a source (source_name_problem).
std::string take_source_option(const std::vector<std::string>& arguments, std::size_t& i,
                               std::vector<std::string>& given, gps_source& source);
