#include "check_command_line.h"

#include <algorithm>
#include <cstdlib>

#include "source_options.h"

namespace {

// A day is the longest reading that still reads as a check.
const long longest_reading_seconds = 86400;

// clang-format off
const char usage[] =
    "usage: fixwatch-check [--port NAME] [--baud N] [--seconds S] [--json]\n"
    "       fixwatch-check --help | --version\n"
    "\n"
    "Reads a GPS receiver for S seconds and says what it found: where the\n"
    "receiver is and at what speed it talks, the fix (type, quality, DOPs,\n"
    "altitude, time to first fix), the satellites of each system (seen, used,\n"
    "their signals) and the link's figures (sentences a second, lines dropped\n"
    "and why, talkers).\n"
    "\n"
    "  --port NAME  the receiver's port or network source, as fixwatch takes\n"
    "               it: COM3 or \\\\.\\COM12 on Windows, /dev/ttyACM0 on Linux;\n"
    "               on both gpsd://HOST[:PORT][/DEVICE], tcp://HOST:PORT or\n"
    "               udp://[HOST]:PORT. Without it the port named by\n"
    "               FIXWATCH_COM5 where that is set, else the receiver is\n"
    "               looked for as fixwatch looks for it (on Windows, COM5)\n"
    "  --baud N     the receiver's speed: 4800, 9600, 19200, 38400, 57600,\n"
    "               115200 or 230400; without it the speed is found\n"
    "  --seconds S  how long to read, in whole seconds (default 10)\n"
    "  --json       instead of the report, one JSON object per position\n"
    "               sentence (RMC) on a line of its own: the fix and the\n"
    "               satellite table as they stand then\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status: 0 when the receiver has a fix at the end, 1 when it sends\n"
    "NMEA but has no fix, 3 when no NMEA sentence came, 2 when the command\n"
    "line is wrong.\n";
// clang-format on

bool is_whole_number(const std::string& text)
{
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of --seconds at arguments[i + 1], leaving i at it; why not, or "".
std::string take_seconds(const std::vector<std::string>& arguments, std::size_t& i,
                         check_command& command)
{
    if (i + 1 == arguments.size() || arguments[i + 1].empty())
        return "--seconds needs a value";
    const std::string& value = arguments[++i];
    const long seconds = is_whole_number(value) ? std::strtol(value.c_str(), nullptr, 10) : 0;
    if (seconds < 1 || seconds > longest_reading_seconds)
        return "--seconds \"" + value + "\": a whole number of seconds from 1 to " +
               std::to_string(longest_reading_seconds) + " is needed";
    command.reading_time = std::chrono::seconds(seconds);
    return "";
}

bool is_check_option(const std::string& argument)
{
    return is_source_option(argument) || argument == "--seconds" || argument == "--json";
}

}  // namespace

std::string parse_check_command_line(const std::vector<std::string>& arguments,
                                     check_command& command)
{
    command.source = default_source();
    std::vector<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (!is_check_option(option))
            return "unexpected argument \"" + option + "\"";
        std::string complaint;
        if (is_source_option(option)) {
            complaint = take_source_option(arguments, i, given, command.source);
        } else if (std::find(given.begin(), given.end(), option) != given.end()) {
            complaint = option + " is given more than once";
        } else {
            given.push_back(option);
            if (option == "--json")
                command.json = true;
            else
                complaint = take_seconds(arguments, i, command);
        }
        if (!complaint.empty())
            return complaint;
    }
    return "";
}

std::string check_usage_text()
{
    return usage;
}
