// The status line's words for the receiver's states: a fix, no fix while
// waiting for one, a source gone silent, one that never talked and one that
// cannot be opened.
#include "status_line.h"

#include <cctype>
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

// Before any sentence: what is looked for, what is tried and what went
// wrong, as the receiver's fields give it.
struct status_case {
    const char* what;
    const char* label;
    const char* state;
    bool connected;
    unsigned long speed;
    const char* text;
};

const status_case status_cases[] = {
    {"before the first update", "", "", false, 4800, "looking for the receiver"},
    {"trying a port", "", "looking for the receiver: COM3 at 9600 baud\xE2\x80\xA6", false, 9600,
     "looking for the receiver: COM3 at 9600 baud\xE2\x80\xA6"},
    {"a round in vain", "",
     "none of COM3, COM6, COM7 sends NMEA; choose the port in the Receiver menu", false, 4800,
     "none of COM3, COM6, COM7 sends NMEA; choose the port in the Receiver menu"},
    {"a named port that is not there", "COM3", "cannot open: no such port", false, 4800,
     "COM3 \xC2\xB7 cannot open: no such port"},
    {"a named port open and quiet", "COM3", "opened", true, 9600,
     "COM3 \xC2\xB7 9600 baud \xC2\xB7 no sentence yet"},
    {"a network source", "tcp://127.0.0.1:10110", "connected", true, 4800,
     "tcp://127.0.0.1:10110 \xC2\xB7 no sentence yet"},
};

class StatusLineBeforeAnySentence : public testing::TestWithParam<status_case> {};

TEST_P(StatusLineBeforeAnySentence, SaysWhatIsLookedForAndTried)
{
    gps_device fix(gps_source{"", find_the_speed});
    fix.source_label = GetParam().label;
    fix.source_state = GetParam().state;
    fix.connected = GetParam().connected;
    fix.line_speed = GetParam().speed;
    fix.fix_active = false;
    EXPECT_EQ(status_text(fix, std::chrono::steady_clock::now()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusLineBeforeAnySentence, testing::ValuesIn(status_cases),
                         [](const testing::TestParamInfo<status_case>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
