// Which names can be a receiver's source, on every platform alike: the
// command line refuses the others at once, and the choice of a source in the
// window will too.
#include <string>

#include <gtest/gtest.h>

#include "net/network_name.h"

namespace {

struct name_case {
    const char* name;
    const char* problem;
};

const name_case name_cases[] = {
    // Devices, there or not yet: whether one is there is found on opening.
    {"/dev/ttyACM0", ""},
    {"/dev/serial/by-id/usb-not-plugged-in-yet", ""},
    {"COM5", ""},
    {"\\\\.\\COM12", ""},
    // Network sources, whether the host answers yet or not.
    {"gpsd", ""},
    {"gpsd://", ""},
    {"gpsd://localhost:2947/dev/ttyUSB0", ""},
    {"tcp://127.0.0.1:10110", ""},
    {"tcp://host.invalid:1", ""},
    {"tcp://[::1]:65535", ""},
    {"udp://:10110", ""},
    {"udp://[::]:10110", ""},
    // Names that can never be a source.
    {"http://example", "no source is named http:// (gpsd://, tcp:// and udp:// are)"},
    {"gps://localhost", "no source is named gps:// (gpsd://, tcp:// and udp:// are)"},
    {"udp://", "no port given (udp://[HOST]:PORT)"},
    {"tcp://127.0.0.1", "no port given (tcp://HOST:PORT)"},
    {"tcp://127.0.0.1:", "no port given (tcp://HOST:PORT)"},
    {"tcp://:10110", "no host given (tcp://HOST:PORT)"},
    {"tcp://", "no host given (tcp://HOST:PORT)"},
    {"udp://:99999", "port 99999 is not in 1-65535 (udp://[HOST]:PORT)"},
    {"udp://:0", "port 0 is not in 1-65535 (udp://[HOST]:PORT)"},
    {"tcp://host:65536", "port 65536 is not in 1-65535 (tcp://HOST:PORT)"},
    {"gpsd://host:x", "\"x\" is not a port number (gpsd://HOST[:PORT][/DEVICE])"},
    {"tcp://[::1:10110", "the host's brackets do not close (tcp://HOST:PORT)"},
};

TEST(SourceName, OnlyANameThatCanNeverBeASourceHasAProblem)
{
    for (const name_case& c : name_cases)
        EXPECT_EQ(source_name_problem(c.name), c.problem) << c.name;
}

}  // namespace
