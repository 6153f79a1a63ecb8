// The receiver finding the speed of a receiver on a serial line: the
// simulated receiver talks at one speed and hands the reader what a UART at
// the reader's speed would make of it.
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gps.h"
#include "simulator_process.h"

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::seconds;

double seconds_since(clock_type::time_point start)
{
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Updates until a fix at `speed` has been decoded or the time is up; the
// time it took, in seconds.
double seconds_to_fix(gps_device& gps, unsigned long speed, double limit)
{
    const clock_type::time_point start = clock_type::now();
    while (seconds_since(start) < limit) {
        gps.hours.clear();
        gps.gps_update();
        if (gps.connected && !gps.hours.empty() && gps.line_speed == speed)
            return seconds_since(start);
    }
    return limit;
}

struct line_case {
    std::string talker;
    unsigned long speed;
    std::vector<long> speeds_tried;
};

void PrintTo(const line_case& c, std::ostream* out)
{
    *out << c.talker << " at " << c.speed;
}

class SpeedSearch : public testing::TestWithParam<line_case> {};

TEST_P(SpeedSearch, FindsTheReceiversSpeedWithinTenSeconds)
{
    const line_case& c = GetParam();
    simulator_process simulator({"--baud", std::to_string(c.speed), "--talker", c.talker});
    gps_device gps(gps_source{simulator.link(), find_the_speed});
    const double found_after = seconds_to_fix(gps, c.speed, 20);
    RecordProperty("seconds_to_fix", std::to_string(found_after));
    EXPECT_LT(found_after, 10);
    EXPECT_EQ(gps.line_speed, c.speed);
    EXPECT_EQ(simulator.reader_speeds(), c.speeds_tried);
}

INSTANTIATE_TEST_SUITE_P(Lines, SpeedSearch,
                         testing::Values(line_case{"GP", 9600, {4800, 9600}},
                                         line_case{"GN", 115200, {4800, 9600, 115200}}),
                         [](const testing::TestParamInfo<line_case>& info) {
                             return info.param.talker + std::to_string(info.param.speed);
                         });

TEST(SpeedSearch, ReceiverAt4800IsNeverMoved)
{
    simulator_process simulator({"--baud", "4800"});
    gps_device gps(gps_source{simulator.link(), find_the_speed});
    const clock_type::time_point start = clock_type::now();
    int fixes = 0;
    while (seconds_since(start) < 8) {
        gps.hours.clear();
        gps.gps_update();
        fixes += !gps.hours.empty();
        EXPECT_EQ(gps.line_speed, 4800u);
    }
    EXPECT_GE(fixes, 5);
    EXPECT_EQ(simulator.reader_speeds(), std::vector<long>{});
}

// A speed given by the user is kept, and a frame at it still ends once the
// bytes have made no sentence for a few seconds, not after the silent
// port's half minute.
TEST(SpeedSearch, FixedSpeedIsKeptAndAWrongOneEndsEachFrameSoon)
{
    simulator_process simulator({"--baud", "115200"});
    gps_device gps(gps_source{simulator.link(), 9600});
    // The simulated line turns to the reader's speed at its next second:
    // what it sent before may still arrive whole.
    gps.gps_update();
    double longest = 0;
    for (int frame = 0; frame < 3; ++frame) {
        const clock_type::time_point start = clock_type::now();
        gps.hours.clear();
        gps.gps_update();
        longest = std::max(longest, seconds_since(start));
        EXPECT_TRUE(gps.connected);
        EXPECT_EQ(gps.hours, "");
        EXPECT_EQ(gps.line_speed, 9600u);
    }
    RecordProperty("longest_frame_seconds", std::to_string(longest));
    EXPECT_LT(longest, 5);
    EXPECT_EQ(simulator.reader_speeds(), std::vector<long>{9600});
}

}  // namespace
