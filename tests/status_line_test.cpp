// The status line before any sentence: what is looked for, what is tried
// and what went wrong, as the receiver's fields give it.
#include "status_line.h"

#include <cctype>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {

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

class StatusLine : public testing::TestWithParam<status_case> {};

TEST_P(StatusLine, SaysWhatTheReceiverIsDoing)
{
    gps_device fix(gps_source{"", find_the_speed});
    fix.source_label = GetParam().label;
    fix.source_state = GetParam().state;
    fix.connected = GetParam().connected;
    fix.line_speed = GetParam().speed;
    fix.fix_active = false;
    EXPECT_EQ(status_text(fix, std::chrono::steady_clock::now()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(BeforeAnySentence, StatusLine, testing::ValuesIn(status_cases),
                         [](const testing::TestParamInfo<status_case>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
