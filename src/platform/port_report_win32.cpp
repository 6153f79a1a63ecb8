// The port's states on Windows, in the system's words for its error codes.
// A program of the windows subsystem has no console: the states are kept for
// the window, and said on standard error where one is attached (under a
// debugger or with output redirected).
#include "platform/port_report.h"

#include <cstdio>

namespace {

const char device_prefix[] = "\\\\.\\";

std::string open_failure(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "cannot open: no such port";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return "cannot open: held by another program";
    case ERROR_SEM_TIMEOUT:
        return "cannot open: the receiver does not answer";
    default:
        return "cannot open: error " + std::to_string(error);
    }
}

// The running program's file name without its folder and ".exe", as it
// names itself on standard error: "fixwatch", "fixwatch-check".
std::string program_name()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name(path, length < sizeof path ? length : 0);
    name = name.substr(name.find_last_of("\\/") + 1);
    const std::string::size_type extension = name.rfind('.');
    return extension == std::string::npos ? name : name.substr(0, extension);
}

}  // namespace

port_report::port_report(const std::string& port_name)
    : port_name_(port_name),
      label_(port_name.compare(0, 4, device_prefix) == 0 ? port_name.substr(4) : port_name)
{
}

void port_report::state(const std::string& state)
{
    if (last_ == state)
        return;
    last_ = state;
    std::fprintf(stderr, "%s: %s%s%s\n", program_name().c_str(), label_.c_str(),
                 label_.empty() ? "" : ": ", state.c_str());
}

void port_report::open_failed(DWORD error)
{
    open_ = false;
    absent_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    state(open_failure(error));
}

void port_report::not_a_serial_port()
{
    open_ = false;
    absent_ = false;
    state("not a serial port");
}

// An open without sharing fails while another program has the port, so an
// open port is never shared.
bool port_report::opened()
{
    absent_ = false;
    if (!open_)
        state("opened");
    open_ = true;
    return false;
}

void port_report::lost()
{
    open_ = false;
    state("lost: the port stopped answering (receiver switched off or out of reach)");
}
