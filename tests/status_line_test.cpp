// The status line's words for the receiver's states: a fix, no fix while
// waiting for one, a source gone silent, one that never talked and one that
// cannot be opened.
#include "status_line.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "receiver_bursts.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// A fixed start, so that the times the line counts are exact.
const clock_type::time_point start = clock_type::time_point() + 1000h;

struct timed_burst {
    clock_type::duration after_start;
    std::vector<std::string> sentences;
};

TEST(StatusLine, SaysWhatTheReceiverIsDoing)
{
    const struct {
        const char* what;
        std::string label;
        unsigned long baud;
        bool connected;
        std::string state;
        std::vector<timed_burst> bursts;
        bool fix_active;
        clock_type::duration now_after_start;
        std::string expected;
    } cases[] = {
        {"a 3D fix",
         "/dev/ttyACM0",
         9600,
         true,
         "opened",
         {{0s, fix_burst()}},
         true,
         1s,
         "/dev/ttyACM0 \xC2\xB7 9600 baud \xC2\xB7 3D fix \xC2\xB7 4 of 5 satellites \xC2\xB7 "
         "HDOP 0.8"},
        {"no fix while waiting for one",
         "COM3",
         4800,
         true,
         "opened",
         {{0s, no_fix_burst()}, {134s, no_fix_burst()}},
         false,
         134s,
         "COM3 \xC2\xB7 4800 baud \xC2\xB7 no fix \xC2\xB7 3 seen, 0 used \xC2\xB7 waiting 2:14"},
        {"a source gone silent",
         "gpsd://localhost",
         4800,
         true,
         "connected",
         {{0s, fix_burst()}},
         true,
         8s,
         "gpsd://localhost \xC2\xB7 no data for 8 s"},
        {"silent for less than five seconds",
         "gpsd://localhost",
         4800,
         true,
         "connected",
         {{0s, no_fix_burst()}},
         false,
         4s,
         "gpsd://localhost \xC2\xB7 no fix \xC2\xB7 3 seen, 0 used \xC2\xB7 waiting 0:04"},
        {"a source that never talked",
         "/dev/ttyUSB0",
         4800,
         true,
         "opened",
         {},
         false,
         30s,
         "/dev/ttyUSB0 \xC2\xB7 4800 baud \xC2\xB7 no sentence yet"},
        {"a port that cannot be opened",
         "COM7",
         4800,
         false,
         "cannot open: no such port",
         {},
         false,
         1s,
         "COM7 \xC2\xB7 cannot open: no such port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gps_device fix(c.label, "");
        fix.source_label = c.label;
        fix.line_speed = c.baud;
        fix.connected = c.connected;
        fix.source_state = c.state;
        fix.fix_active = c.fix_active;
        for (const timed_burst& burst : c.bursts)
            for (const std::string& sentence : burst.sentences)
                fix.receiver.take_line(sentence + "\r", start + burst.after_start);
        EXPECT_EQ(status_text(fix, start + c.now_after_start), c.expected);
    }
}

}  // namespace
