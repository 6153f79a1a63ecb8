// The simulated receiver: what it sends, and how it sends it.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gps.h"
#include "nmea.h"
#include "serial.h"
#include "simulator_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

bool checksum_holds(const std::string& sentence)
{
    if (sentence.size() < 6 || sentence[0] != '$' ||
        sentence.compare(sentence.size() - 5, 1, "*") != 0 ||
        sentence.compare(sentence.size() - 2, 2, "\r\n") != 0)
        return false;
    unsigned sum = 0;
    for (std::string::size_type i = 1; i < sentence.size() - 5; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    return std::strtoul(sentence.substr(sentence.size() - 4, 2).c_str(), nullptr, 16) == sum;
}

std::vector<std::string> lines_of(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    while ((end = bytes.find('\n', start)) != std::string::npos) {
        lines.push_back(bytes.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

gps_device decoded(const fix& f)
{
    gps_device gps("unused", "unused");
    for (const std::string& s : second_of(f))
        gps.decode_line(s);
    gps.derive();
    return gps;
}

TEST(SimulatedReceiver, SendsTheSentencesOfASecondWithValidChecksums)
{
    for (int second = 0; second < voyage_seconds; ++second) {
        const std::vector<std::string> sentences = second_of(voyage_at(second));
        ASSERT_EQ(sentences.size(), 5u);
        const char* addresses[] = {"$GPGGA,", "$GPGSA,", "$GPGSV,", "$GPGSV,", "$GPRMC,"};
        for (std::size_t i = 0; i < sentences.size(); ++i) {
            EXPECT_EQ(sentences[i].compare(0, 7, addresses[i]), 0) << sentences[i];
            EXPECT_TRUE(checksum_holds(sentences[i])) << sentences[i];
            EXPECT_LE(sentences[i].size(), 82u) << sentences[i];
        }
    }
}

TEST(SimulatedReceiver, VoyageShowsEveryPartOfTheDashboard)
{
    std::set<std::pair<bool, bool>> hemispheres;
    std::set<int> course_octants;
    std::set<std::string> dates;
    float top_speed = 0;
    bool crossed_prime_meridian = false;
    double previous_longitude = voyage_at(0).longitude;
    for (int second = 0; second < voyage_seconds; ++second) {
        const fix f = voyage_at(second);
        const gps_device gps = decoded(f);
        hemispheres.insert({gps.north, gps.west});
        course_octants.insert(static_cast<int>(gps.course / 45) % 8);
        dates.insert(gps.day + "/" + gps.month + "/" + gps.year);
        top_speed = std::max(top_speed, gps.speed_kn);
        crossed_prime_meridian |= (f.longitude < 0) != (previous_longitude < 0);
        previous_longitude = f.longitude;
    }
    EXPECT_EQ(hemispheres.size(), 4u);
    EXPECT_TRUE(crossed_prime_meridian);
    EXPECT_EQ(course_octants.size(), 8u);
    EXPECT_GT(top_speed, 20.0f);
    EXPECT_LT(decoded(voyage_at(0)).speed_kn, 1.0f);
    EXPECT_LT(decoded(voyage_at(voyage_seconds - 1)).speed_kn, 1.0f);
    EXPECT_EQ(dates, (std::set<std::string>{"31/12/2026", "01/01/2027"}));
}

std::vector<std::string> fields_of(const std::string& sentence)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0, comma;
    while ((comma = sentence.find(',', start)) != std::string::npos) {
        fields.push_back(sentence.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(sentence.substr(start));
    return fields;
}

// The minutes of a ddmm.mmm or dddmm.mmm field.
double minutes_of(const std::string& field)
{
    return std::strtod(field.substr(field.find('.') - 2).c_str(), nullptr);
}

TEST(SimulatedReceiver, WritesMinutesBelowSixtyAndCoursesFromZeroToBelow360OverTheLoop)
{
    for (int second = 0; second < voyage_seconds; ++second) {
        const std::vector<std::string> sentences = second_of(voyage_at(second));
        const std::vector<std::string> gga = fields_of(sentences.front());
        const std::vector<std::string> rmc = fields_of(sentences.back());
        for (const std::string& angle : {gga[2], gga[4], rmc[3], rmc[5]})
            EXPECT_LT(minutes_of(angle), 60.0) << sentences.front() << sentences.back();
        const std::string& course = rmc[8];
        EXPECT_EQ(course.find('-'), std::string::npos) << sentences.back();
        EXPECT_GE(std::strtod(course.c_str(), nullptr), 0.0) << sentences.back();
        EXPECT_LT(std::strtod(course.c_str(), nullptr), 360.0) << sentences.back();
    }
}

// Values that round up to the next whole degree, or to a negative zero.
TEST(SimulatedReceiver, CarriesRoundingIntoTheDegreesAndWritesNoNegativeZero)
{
    struct rounding_case {
        double latitude, longitude, course;
        const char* position_and_course;
    };
    const rounding_case cases[] = {
        {14 + 59.9996 / 60, 159 + 59.9996 / 60, 10, "1500.000,N,16000.000,E,012.0,010.0"},
        {-(14 + 59.9996 / 60), -(159 + 59.9996 / 60), 10, "1500.000,S,16000.000,W,012.0,010.0"},
        {0, 0, -0.0, "0000.000,N,00000.000,E,012.0,000.0"},
        {0, 0, 359.96, "0000.000,N,00000.000,E,012.0,000.0"},
        {0, 0, 359.94, "0000.000,N,00000.000,E,012.0,359.9"},
    };
    for (const rounding_case& c : cases) {
        fix f = voyage_at(0);
        f.latitude = c.latitude;
        f.longitude = c.longitude;
        f.course = c.course;
        f.speed_kn = 12;
        const std::string rmc = second_of(f).back();
        EXPECT_NE(rmc.find(c.position_and_course), std::string::npos) << rmc;
    }
}

TEST(SimulatedReceiver, FaultScenarioHoldsEveryFault)
{
    int down_seconds = 0;
    bool void_fix = false, glued = false, garbage = false, endless = false;
    for (int second = 0; second < fault_cycle_seconds; ++second) {
        const fault_second fault = faults_at(second);
        if (fault.link_down) {
            ++down_seconds;
            continue;
        }
        gps_device gps("unused", "unused");
        for (const std::string& line : lines_of(fault.bytes))
            if (gps.decode_line(line.size() > 4096 ? line.substr(4096) : line))
                break;
        void_fix |= gps.status == "invalid" && gps.lat_field == " ";
        for (const std::string& line : lines_of(fault.bytes)) {
            glued |= line.find("$GPGGA") == 0 && line.find("$GPRMC") != std::string::npos;
            endless |= line.size() > 4096;
            for (char c : line)
                garbage |= static_cast<unsigned char>(c) >= 0x80 && line.size() < 100;
        }
    }
    EXPECT_GE(down_seconds, 3);
    EXPECT_TRUE(void_fix);
    EXPECT_TRUE(glued);
    EXPECT_TRUE(garbage);
    EXPECT_TRUE(endless);
}

struct timed_line {
    std::string text;
    steady_clock::time_point arrived;
};

std::vector<timed_line> read_lines(const std::string& path, int count)
{
    std::vector<timed_line> lines;
    serial_port port(false, path);
    while (port.ready && static_cast<int>(lines.size()) < count) {
        const std::string text = port.get();
        if (!text.empty())
            lines.push_back({text, steady_clock::now()});
    }
    port.close_port();
    return lines;
}

TEST(SimulatedReceiver, PacesTheBytesAsA4800BaudLine)
{
    simulator_process simulator({});
    ASSERT_TRUE(simulator.link_exists());
    const std::vector<timed_line> lines = read_lines(simulator.link(), 16);
    ASSERT_EQ(lines.size(), 16u);
    std::vector<std::size_t> rmc;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find("$GPRMC") == 0)
            rmc.push_back(i);
    ASSERT_GE(rmc.size(), 2u);
    // From one RMC to the next: one second, and the four sentences between
    // them take as long as 4800 baud needs for their bytes.
    std::size_t bytes = 0;
    for (std::size_t i = rmc[0] + 1; i <= rmc[1]; ++i)
        bytes += lines[i].text.size() + 1;
    const auto between =
        std::chrono::duration_cast<milliseconds>(lines[rmc[1]].arrived - lines[rmc[0]].arrived);
    EXPECT_GT(between.count(), 800);
    EXPECT_LT(between.count(), 1300);
    const auto burst =
        std::chrono::duration_cast<milliseconds>(lines[rmc[1]].arrived - lines[rmc[0] + 1].arrived);
    const long long line_time_ms =
        static_cast<long long>(bytes - lines[rmc[0] + 1].text.size() - 1) * 1000 / 480;
    EXPECT_GT(burst.count(), line_time_ms * 7 / 10);
}

TEST(SimulatedReceiver, ReplaysACaptureWithoutItsHeader)
{
    const std::string capture = "/tmp/fixwatch-sim-capture-" + std::to_string(getpid()) + ".log";
    FILE* file = std::fopen(capture.c_str(), "w");
    std::fputs("# Name: test\n#\n$GPRMC,010203,A,1111.111,N,02222.222,E,1.0,2.0,030405,,*00\r\n",
               file);
    std::fclose(file);
    simulator_process simulator({"--replay", capture, "--loop"});
    // The first line may be the tail of one already under way.
    const std::vector<timed_line> lines = read_lines(simulator.link(), 3);
    std::remove(capture.c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "$GPRMC,010203,A,1111.111,N,02222.222,E,1.0,2.0,030405,,*00\r");
    EXPECT_EQ(lines[2].text, lines[1].text);
}

TEST(SimulatedReceiver, StopsCleanlyAndRemovesItsLink)
{
    simulator_process simulator({"--faults"});
    ASSERT_TRUE(simulator.link_exists());
    const int status = simulator.stop();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(simulator.link_exists());
}

}  // namespace
