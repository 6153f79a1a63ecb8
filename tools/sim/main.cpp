// fixwatch-sim: a simulated NMEA 0183 receiver on a serial line.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "line.h"
#include "nmea.h"
#include "usage_error.h"

namespace {

// Parses the options, opens a line (a pseudo-terminal behind a link path, or a real serial port),
// then feeds it from one of three senders until SIGINT or SIGTERM. The voyage and the fault
// scenario send one burst a second through every_second, while a replay sends a whole capture once
// or over and over. This flag is the only state they share: request_stop sets it, and every_second
// and line::send poll it, so even a send of many seconds returns soon after a signal. Usage
// errors, --help and --version are answered before any signal handler is set or any line is
// opened.
volatile bool stop_requested = false;

const char usage[] =
    "usage: fixwatch-sim [--link PATH | --device PATH] [--baud N] [--talker XX]\n"
    "                    [--faults | --replay FILE [--loop]]\n"
    "\n"
    "Behaves like a GPS receiver on a serial line, at 4800 baud unless --baud\n"
    "says otherwise: each second it sends GGA, a GSA for each of GPS, GLONASS,\n"
    "Galileo and BeiDou (NMEA 4.10 system ids), the GSV of one of those systems\n"
    "in turn, and RMC, paced as the line delivers them. It starts cold: no fix\n"
    "for 8 seconds (RMC status V, GSA fix 1, GGA quality 0, satellites heard\n"
    "faintly or not at all), then a 3D fix.\n"
    "\n"
    "Where it sends:\n"
    "  (default)       a pseudo-terminal behind the link /tmp/fixwatch-sim/COM5;\n"
    "                  point Fixwatch at it with FIXWATCH_COM5=/tmp/fixwatch-sim/COM5\n"
    "  --link PATH     the same, behind another link path\n"
    "  --device PATH   a real serial port, opened for writing at 8N1 and the\n"
    "                  speed of --baud\n"
    "\n"
    "How it sends:\n"
    "  --baud N        the line's speed: 4800 (default), 9600, 19200, 38400,\n"
    "                  57600, 115200 or 230400 baud. On the pseudo-terminal, a\n"
    "                  reader that sets another speed gets what its serial port\n"
    "                  would receive from this one: garbage, never a sentence.\n"
    "                  Each speed the reader sets is reported on standard\n"
    "                  output as \"reader at N baud\"\n"
    "  --talker XX     the talker of the GGA, GSA and RMC sentences: two capital\n"
    "                  letters, GP (default) or e.g. GN for a receiver that\n"
    "                  combines satellite systems; GSV keeps each system's\n"
    "                  talker (GP, GL, GA, GB)\n"
    "\n"
    "What it sends:\n"
    "  (default)       a two-minute voyage, looped: across the equator and the\n"
    "                  prime meridian through all four hemisphere pairs, the\n"
    "                  course full circle, 0 to 24 knots and back, and midnight\n"
    "                  of New Year's Eve\n"
    "  --faults        the voyage with faults: garbage and binary bytes between\n"
    "                  sentences, a void fix with empty fields, a sentence glued\n"
    "                  to another, the link down for four seconds (the line hangs\n"
    "                  up and comes back behind the same link), and a line of\n"
    "                  several kilobytes with no line feed\n"
    "  --replay FILE   the bytes of a capture ('#' header lines skipped), once\n"
    "  --loop          with --replay: over and over\n"
    "\n"
    "It stops on SIGINT or SIGTERM and removes its link.\n"
    "\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n";

struct options {
    // The default link path, used unless --link or --device is given.
    std::string link = "/tmp/fixwatch-sim/COM5";
    std::string device;
    std::string replay;
    bool loop = false;
    bool faults = false;
    long baud = 4800;
    std::string talker = "GP";
};

const char program_name[] = "fixwatch-sim";

// The only speeds accepted; read_baud compares the text with each one's decimal form, so "04800"
// or "4800 " is refused.
const long receiver_speeds[] = {4800, 9600, 19200, 38400, 57600, 115200, 230400};

bool read_baud(const std::string& text, long& baud)
{
    for (long speed : receiver_speeds) {
        if (text == std::to_string(speed)) {
            baud = speed;
            return true;
        }
    }
    return false;
}

// The options that take a value.
const char* const valued_options[] = {"--link", "--device", "--baud", "--talker", "--replay"};

bool takes_value(const std::string& option)
{
    return std::find(std::begin(valued_options), std::end(valued_options), option) !=
           std::end(valued_options);
}

bool is_talker(const std::string& text)
{
    // The cast keeps bytes above 127 from reaching isupper as negative values.
    return text.size() == 2 && std::isupper(static_cast<unsigned char>(text[0])) &&
           std::isupper(static_cast<unsigned char>(text[1]));
}

void request_stop(int)
{
    // Only sets the flag; the loops notice it at their next check.
    stop_requested = true;
}

// Takes one option and its value into `chosen`; why it cannot, or "".
std::string take(const std::string& option, const std::string& value, options& chosen)
{
    // A --baud whose speed reads falls through every branch below and returns "" because of the
    // final `!= "--baud"` test.
    if (option == "--link")
        chosen.link = value;
    else if (option == "--device")
        chosen.device = value;
    else if (option == "--replay")
        chosen.replay = value;
    else if (option == "--loop")
        chosen.loop = true;
    else if (option == "--faults")
        chosen.faults = true;
    else if (option == "--baud" && !read_baud(value, chosen.baud))
        return "unsupported speed \"" + value +
               "\" (4800, 9600, 19200, 38400, 57600, 115200 or 230400)";
    else if (option == "--talker" && !is_talker(value))
        return "--talker \"" + value + "\": two capital letters, such as GP or GN";
    else if (option == "--talker")
        chosen.talker = value;
    else if (option != "--baud")
        return "unexpected argument \"" + option + "\"";
    return "";
}

// The options in `arguments` into `chosen`; why they cannot be, or "".
std::string parse(const std::vector<std::string>& arguments, options& chosen)
{
    std::vector<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        std::string value;
        if (takes_value(option)) {
            // An empty next argument counts as a missing value; any other is taken as the value
            // even if it starts with "--", so "--link --baud" sets the link to "--baud".
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return option + " needs a value";
            value = arguments[++i];
        }
        // Checked after the value has been consumed, so a repeated option is reported only once
        // its value parses.
        if (std::find(given.begin(), given.end(), option) != given.end())
            return option + " is given more than once";
        given.push_back(option);
        const std::string problem = take(option, value, chosen);
        if (!problem.empty())
            return problem;
    }
    // --link is looked up among the given options because chosen.link always holds a default and
    // cannot show whether it was set.
    if (!chosen.device.empty() && std::find(given.begin(), given.end(), "--link") != given.end())
        return "--link and --device cannot go together";
    if (chosen.faults && !chosen.replay.empty())
        return "--faults and --replay cannot go together";
    // --loop only repeats a replay, so it is refused on its own.
    if (chosen.loop && chosen.replay.empty())
        return "--loop goes with --replay";
    return "";
}

std::string capture_stream(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::string stream, text;
    bool in_header = true;
    while (std::getline(file, text)) {
        // Only '#' lines before the first other line are skipped; an empty line also ends the
        // header.
        if (in_header && !text.empty() && text[0] == '#')
            continue;
        in_header = false;
        // getline drops each '\n', so it is put back; a CR before it stays, and a last line
        // without a line feed gains one.
        stream += text + "\n";
    }
    return stream;
}

// One burst a second, each starting on its second unless the one before ran
// over (a long line of noise takes seconds at 4800 baud).
template <typename Burst> void every_second(Burst burst)
{
    auto next = std::chrono::steady_clock::now();
    for (int second = 0; !stop_requested; ++second) {
        burst(second);
        // A burst that overran starts the next one at once instead of queuing catch-up bursts: a
        // burst at t0 that takes 2.5 s gives next = max(t0+1, t0+2.5) = t0+2.5, and the burst
        // after that is due at t0+3.5.
        next = std::max(next + std::chrono::seconds(1), std::chrono::steady_clock::now());
        // Sleeping in 20 ms steps lets a stop request end the wait within about 20 ms.
        while (!stop_requested && std::chrono::steady_clock::now() < next)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void run_voyage(line& out, const std::string& talker)
{
    every_second([&](int second) {
        std::string bytes;
        // `second` starts at 0 on each run, so voyage_at's cold start recurs every time the
        // program starts.
        for (const std::string& s : second_of(voyage_at(second), talker))
            bytes += s;
        out.send(bytes, stop_requested);
    });
}

void run_faults(line& out, bool can_hang_up, const std::string& talker)
{
    bool down = false;
    every_second([&](int second) {
        const fault_second fault = faults_at(second, talker);
        // `down` records the state already applied, so hang_up and come_back run only when the
        // scenario's link state changes; a device line never hangs up but still sends the
        // scenario's empty bytes while the link is down.
        if (fault.link_down != down && can_hang_up) {
            if (fault.link_down)
                out.hang_up();
            else
                out.come_back();
            down = fault.link_down;
        }
        out.send(fault.bytes, stop_requested);
    });
}

void run_replay(line& out, const std::string& path, bool loop)
{
    const std::string stream = capture_stream(path);
    // A do-while sends the capture at least once, even if a stop arrived while it was being read.
    do
        out.send(stream, stop_requested);
    while (loop && !stop_requested);
}

std::unique_ptr<line> open_line(const options& chosen)
{
    if (!chosen.device.empty())
        return line::on_device(chosen.device, chosen.baud);
    const std::string::size_type slash = chosen.link.rfind('/');
    // Only the last directory of the path is made, and only when the slash is not the first
    // character; a failing mkdir, as for an existing directory, is ignored and the line
    // constructor meets any real problem.
    if (slash != std::string::npos && slash > 0)
        mkdir(chosen.link.substr(0, slash).c_str(), 0755);
    return std::unique_ptr<line>(new line(chosen.link, chosen.baud));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    options chosen;
    // parse runs first, and its message decides, together with --help and --version, whether main
    // exits here with the returned code.
    if (const std::optional<int> exit_code = answer_on_the_console(
            program_name, FIXWATCH_VERSION, arguments, usage, parse(arguments, chosen)))
        return *exit_code;
    signal(SIGINT, request_stop);
    signal(SIGTERM, request_stop);
    // Ignoring SIGPIPE makes a write to a line whose far end has gone return an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);
    try {
        std::unique_ptr<line> out = open_line(chosen);
        // The path comes first on standard output, and endl flushes it, so a caller can read it
        // before any sentences are sent.
        std::cout << out->path() << std::endl;
        if (!chosen.replay.empty())
            run_replay(*out, chosen.replay, chosen.loop);
        else if (chosen.faults)
            run_faults(*out, chosen.device.empty(), chosen.talker);
        else
            run_voyage(*out, chosen.talker);
    } catch (const std::exception& failure) {
        // Failures to open the line or read the capture end up here with exit status 1.
        std::cerr << "fixwatch-sim: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
