// The simulated receiver: what it sends, and how it sends it.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gps.h"
#include "nmea.h"
#include "satellites.h"
#include "simulator_process.h"
#include "uart.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const long receiver_speeds[] = {4800, 9600, 19200, 38400, 57600, 115200, 230400};

bool checksum_holds(const std::string& sentence)
{
    if (sentence.size() < 6 || sentence[0] != '$' ||
        sentence.compare(sentence.size() - 5, 1, "*") != 0 ||
        sentence.compare(sentence.size() - 2, 2, "\r\n") != 0)
        return false;
    const std::string body = sentence.substr(1, sentence.size() - 6);
    return std::strtoul(sentence.substr(sentence.size() - 4, 2).c_str(), nullptr, 16) ==
           nmea_checksum(body);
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

std::string voyage_bytes(int seconds)
{
    std::string bytes;
    for (int second = 0; second < seconds; ++second)
        for (const std::string& s : second_of(voyage_at(second), "GP"))
            bytes += s;
    return bytes;
}

gps_device decoded(const fix& f)
{
    gps_device gps("unused", "unused");
    for (const std::string& s : second_of(f, "GP"))
        gps.decode_line(s);
    gps.derive();
    return gps;
}

// The addresses of a second's sentences, in order.
std::vector<std::string> addresses_of(const std::vector<std::string>& sentences)
{
    std::vector<std::string> addresses;
    for (const std::string& s : sentences)
        addresses.push_back(s.substr(1, 5));
    return addresses;
}

TEST(SimulatedReceiver, SendsTheSentencesOfASecondWithValidChecksums)
{
    // GSV of one system a second, in turn.
    const std::vector<std::string> satellites_in_view[] = {
        {"GPGSV", "GPGSV"}, {"GLGSV"}, {"GAGSV"}, {"GBGSV"}};
    for (const std::string talker : {"GP", "GN"}) {
        for (int second = 0; second < voyage_seconds; ++second) {
            const fix f = voyage_at(second);
            const std::vector<std::string> sentences = second_of(f, talker);
            std::vector<std::string> expected = {talker + "GGA", talker + "GSA", talker + "GSA",
                                                 talker + "GSA", talker + "GSA"};
            for (const std::string& gsv : satellites_in_view[f.seconds % 4])
                expected.push_back(gsv);
            expected.push_back(talker + "RMC");
            EXPECT_EQ(addresses_of(sentences), expected) << second;
            std::size_t bytes = 0;
            for (const std::string& s : sentences) {
                EXPECT_TRUE(checksum_holds(s)) << s;
                EXPECT_LE(s.size(), 82u) << s;
                bytes += s.size();
            }
            // A second's sentences fit in a second at 4800 baud.
            EXPECT_LT(bytes, 4800u / 10) << second;
        }
    }
}

// After four seconds with a fix, the GSV of every system has come once.
receiver_status status_after(int first_second)
{
    receiver_status status;
    auto at = std::chrono::steady_clock::time_point();
    for (int second = first_second; second < first_second + 4; ++second)
        for (const std::string& s : second_of(voyage_at(second), "GN")) {
            status.take_line(s.substr(0, s.size() - 1), at);
            at += std::chrono::milliseconds(50);
        }
    return status;
}

std::set<int> systems_of(const receiver_status& status)
{
    std::set<int> systems;
    for (const satellite& s : status.satellites())
        systems.insert(static_cast<int>(s.system));
    return systems;
}

TEST(SimulatedReceiver, StartsColdWithoutAFixThenFixesIn3dWithFourSystems)
{
    const receiver_status cold = status_after(0);
    EXPECT_EQ(cold.fix().type, fix_type::none);
    EXPECT_EQ(cold.fix().quality, fix_quality::no_fix);
    EXPECT_FALSE(cold.last_rmc().active);
    EXPECT_FALSE(cold.has_had_fix());
    EXPECT_EQ(systems_of(cold), (std::set<int>{0, 2, 3, 6}));
    for (const satellite& s : cold.satellites()) {
        EXPECT_FALSE(s.used);
        EXPECT_FALSE(s.elevation);
        EXPECT_LT(s.signal.value_or(0), 25);
    }
    for (int second = 0; second < voyage_seconds; ++second)
        EXPECT_EQ(voyage_at(second).valid, second >= cold_start_seconds) << second;

    const receiver_status fixed = status_after(cold_start_seconds);
    EXPECT_EQ(fixed.fix().type, fix_type::three_d);
    EXPECT_EQ(fixed.fix().quality, fix_quality::gps);
    EXPECT_TRUE(fixed.last_rmc().active);
    EXPECT_EQ(systems_of(fixed), (std::set<int>{0, 2, 3, 6}));
    EXPECT_EQ(fixed.satellites_used(), static_cast<int>(fixed.satellites().size()));
    EXPECT_EQ(fixed.fix().hdop, 0.9);
    for (const satellite& s : fixed.satellites()) {
        EXPECT_TRUE(s.elevation);
        EXPECT_GE(s.signal.value_or(0), 30);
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
    for (int second = cold_start_seconds; second < voyage_seconds; ++second) {
        const std::vector<std::string> sentences = second_of(voyage_at(second), "GP");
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
        fix f = voyage_at(cold_start_seconds);
        f.latitude = c.latitude;
        f.longitude = c.longitude;
        f.course = c.course;
        f.speed_kn = 12;
        const std::string rmc = second_of(f, "GP").back();
        EXPECT_NE(rmc.find(c.position_and_course), std::string::npos) << rmc;
    }
}

TEST(SimulatedReceiver, FaultScenarioHoldsEveryFault)
{
    int down_seconds = 0;
    bool void_fix = false, glued = false, garbage = false, endless = false;
    for (int second = 0; second < fault_cycle_seconds; ++second) {
        const fault_second fault = faults_at(second, "GP");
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

speed_t speed_code(long baud)
{
    const std::pair<long, speed_t> codes[] = {{4800, B4800},    {9600, B9600},   {19200, B19200},
                                              {38400, B38400},  {57600, B57600}, {115200, B115200},
                                              {230400, B230400}};
    for (const auto& code : codes)
        if (code.first == baud)
            return code.second;
    throw std::invalid_argument("no speed code for " + std::to_string(baud) + " baud");
}

// The reading side of the simulated line, opened raw at a speed of its own
// as a program that searches for the receiver's speed opens it.
class line_reader {
public:
    line_reader(const std::string& path, long baud)
        : fd_(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK))
    {
        set_speed(baud);
    }
    ~line_reader() { close(fd_); }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    void set_speed(long baud)
    {
        const speed_t speed = speed_code(baud);
        termios settings = {};
        tcgetattr(fd_, &settings);
        cfmakeraw(&settings);
        settings.c_iflag |= IGNPAR;  // as Fixwatch sets its port
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        tcsetattr(fd_, TCSANOW, &settings);
    }

    // What arrives within `limit`, or up to the line that ends the `count`th
    // sentence beginning with `address` with a checksum that holds.
    std::string read(milliseconds limit, const std::string& address = "", int count = 0)
    {
        std::string bytes;
        const auto deadline = steady_clock::now() + limit;
        int found = 0;
        while (steady_clock::now() < deadline && (count == 0 || found < count)) {
            bytes += next_bytes();
            found = 0;
            for (const std::string& line : lines_of(bytes))
                found += line.compare(0, address.size(), address) == 0 && checksum_holds(line);
        }
        return bytes;
    }

    // The next `count` lines, each without its line feed and with the time
    // that feed arrived, as far as they arrive within `limit`.
    std::vector<timed_line> lines(std::size_t count, milliseconds limit)
    {
        std::vector<timed_line> lines;
        std::string text;
        const auto deadline = steady_clock::now() + limit;
        while (lines.size() < count && steady_clock::now() < deadline) {
            const std::string bytes = next_bytes();
            const auto arrived = steady_clock::now();
            for (std::size_t i = 0; i < bytes.size() && lines.size() < count; ++i) {
                if (bytes[i] != '\n') {
                    text += bytes[i];
                    continue;
                }
                lines.push_back({text, arrived});
                text.clear();
            }
        }
        return lines;
    }

private:
    // What is waiting, else what comes within 20 ms.
    std::string next_bytes()
    {
        pollfd request = {fd_, POLLIN, 0};
        poll(&request, 1, 20);
        char buffer[256];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, got) : std::string();
    }

    int fd_;
};

TEST(SimulatedReceiver, PacesTheBytesAsALineAtItsSpeed)
{
    for (const long baud : {4800, 9600}) {
        SCOPED_TRACE(baud);
        simulator_process simulator({"--baud", std::to_string(baud)});
        ASSERT_TRUE(simulator.link_exists());
        const std::vector<timed_line> lines =
            line_reader(simulator.link(), baud).lines(16, milliseconds(10000));
        ASSERT_EQ(lines.size(), 16u);
        std::vector<std::size_t> rmc;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find("$GPRMC") == 0)
                rmc.push_back(i);
        ASSERT_GE(rmc.size(), 2u);
        // From one RMC to the next: one second, and the sentences
        // between them take as long as the line needs for their bytes.
        std::size_t bytes = 0;
        for (std::size_t i = rmc[0] + 1; i <= rmc[1]; ++i)
            bytes += lines[i].text.size() + 1;
        const auto between =
            std::chrono::duration_cast<milliseconds>(lines[rmc[1]].arrived - lines[rmc[0]].arrived);
        EXPECT_GT(between.count(), 800);
        EXPECT_LT(between.count(), 1300);
        const auto burst = std::chrono::duration_cast<milliseconds>(lines[rmc[1]].arrived -
                                                                    lines[rmc[0] + 1].arrived);
        const long long line_time_ms =
            static_cast<long long>(bytes - lines[rmc[0] + 1].text.size() - 1) * 1000 / (baud / 10);
        EXPECT_GT(burst.count(), line_time_ms * 7 / 10);
    }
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
    const std::vector<timed_line> lines =
        line_reader(simulator.link(), 4800).lines(3, milliseconds(10000));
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

TEST(UartAtAnotherSpeed, PassesEveryByteUnchangedAtTheSameSpeed)
{
    std::string every_value;
    for (int value = 0; value < 256; ++value)
        every_value += static_cast<char>(value);
    const std::string bytes = every_value + voyage_bytes(2);
    for (long baud : receiver_speeds)
        EXPECT_EQ(as_received(bytes, baud, baud, 0), bytes) << baud;
}

// A reader at the wrong speed gets bytes but never a sentence; how many bytes
// follows from how the two bit times compare.
TEST(UartAtAnotherSpeed, TurnsSentencesIntoGarbageAtAnotherSpeed)
{
    struct garbling {
        long sent_baud, read_baud;
        double fewest, most;  // bytes received per byte sent
        bool only_nul;
    };
    const garbling cases[] = {
        // A received frame spans 19 sent bits, nearly two sent bytes.
        {9600, 4800, 0.25, 0.53, false},
        // A received frame spans 4.75 sent bits.
        {4800, 9600, 0.5, 2.1, false},
        // Every fall of the line starts a frame that sees only one sent bit,
        // low: a break.
        {4800, 115200, 1.0, 5.0, true},
        // A received frame spans 228 sent bits, nearly 23 sent bytes.
        {115200, 4800, 0.01, 0.044, false},
    };
    const std::string sent = voyage_bytes(3);
    for (const garbling& c : cases) {
        SCOPED_TRACE(std::to_string(c.sent_baud) + " read at " + std::to_string(c.read_baud));
        // IGNPAR, as Fixwatch sets its port.
        const std::string received = as_received(sent, c.sent_baud, c.read_baud, IGNPAR);
        EXPECT_GE(received.size(), c.fewest * sent.size());
        EXPECT_LE(received.size(), c.most * sent.size());
        EXPECT_EQ(received.find("RMC"), std::string::npos);
        for (const std::string& line : lines_of(received))
            EXPECT_FALSE(checksum_holds(line)) << line;
        if (c.only_nul) {
            EXPECT_EQ(received, std::string(received.size(), '\0'));
        }
    }
}

// One byte read at twice its speed. 0x00 is low at all ten samples, stop bit
// included: a break. 0x01 is high only at the second and third data sample
// and low at the stop bit: 0x06 with a framing error.
TEST(UartAtAnotherSpeed, HandsOnBreaksAndFramingErrorsAsTheInputFlagsSay)
{
    const std::string nul(1, '\0');
    struct flagged {
        tcflag_t input_flags;
        std::string from_zero, from_one;
    };
    const flagged cases[] = {
        {0, nul, "\x06"},          {IGNPAR, nul, "\x06"}, {INPCK, nul, nul},
        {INPCK | IGNPAR, nul, ""}, {IGNBRK, "", "\x06"},  {BRKINT, "", "\x06"},
    };
    for (const flagged& c : cases) {
        SCOPED_TRACE(c.input_flags);
        EXPECT_EQ(as_received(nul, 4800, 9600, c.input_flags), c.from_zero);
        EXPECT_EQ(as_received("\x01", 4800, 9600, c.input_flags), c.from_one);
    }
}

TEST(SimulatedReceiver, ReaderAtAnotherSpeedGetsGarbageUntilItSetsTheLinesSpeed)
{
    struct speeds {
        long line_baud, wrong, right;
    };
    const speeds cases[] = {{9600, 4800, 9600}, {4800, 115200, 4800}};
    for (const speeds& c : cases) {
        SCOPED_TRACE(c.line_baud);
        simulator_process simulator({"--baud", std::to_string(c.line_baud)});
        line_reader reader(simulator.link(), c.wrong);
        // The rest of a burst under way when the reader set its speed.
        reader.read(milliseconds(1100));
        const std::string garbage = reader.read(milliseconds(2200));
        EXPECT_FALSE(garbage.empty());
        EXPECT_EQ(garbage.find("RMC"), std::string::npos);
        for (const std::string& line : lines_of(garbage))
            EXPECT_FALSE(checksum_holds(line)) << line;

        reader.set_speed(c.right);
        const std::string clean = reader.read(milliseconds(4000), "$GPRMC,", 1);
        EXPECT_NE(clean.find("$GPRMC,"), std::string::npos);
        EXPECT_EQ(simulator.reader_speeds(), (std::vector<long>{c.wrong, c.right}));
    }
}

TEST(SimulatedReceiver, SendsFromTheTalkerAndAtTheSpeedChosen)
{
    simulator_process simulator({"--baud", "115200", "--talker", "GN"});
    line_reader reader(simulator.link(), 115200);
    const std::vector<std::string> lines = lines_of(reader.read(milliseconds(5000), "$GNRMC,", 3));
    int rmc = 0;
    // The first line may be the tail of a sentence already under way.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find("RMC,") == std::string::npos)
            continue;
        ++rmc;
        EXPECT_EQ(lines[i].compare(0, 7, "$GNRMC,"), 0) << lines[i];
        EXPECT_TRUE(checksum_holds(lines[i])) << lines[i];
    }
    EXPECT_GE(rmc, 3);
}

}  // namespace
