// The receiver read through the real GPS daemon, fed captures by its replay
// harness gpsfake on a private loopback port: the sentences it passes
// through, one of its devices picked by path, a daemon that is not there and
// one that stops mid-stream.
#include "net/network_source.h"

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gps.h"
#include "gpsfake_process.h"
#include "loopback_server.h"
#include "stderr_capture.h"

namespace {

using namespace std::chrono_literals;

const std::string corpus_dir = FIXWATCH_CORPUS_DIR;
const std::string first_capture = corpus_dir + "/bu353s4.log";
const std::string second_capture = corpus_dir + "/GPSmap-76S.log";

std::string said(const std::string& port, const std::string& state)
{
    return "gpsd_tests: " + port + ": " + state;
}

// The capture's lines, without header lines and line ends.
std::set<std::string> sentences_of(const std::string& capture)
{
    std::ifstream file(capture);
    std::set<std::string> sentences;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            sentences.insert(line);
    }
    return sentences;
}

// Up to `count` lines from the source, their carriage returns taken off;
// empty gets (a pause of the harness) are not counted, but end the reading
// after a generous number.
std::vector<std::string> read_sentences(network_source& source, std::size_t count)
{
    std::vector<std::string> sentences;
    for (int silent = 0; sentences.size() < count && silent < 40;) {
        std::string line = source.get();
        if (line.empty()) {
            ++silent;
            continue;
        }
        if (line.back() == '\r')
            line.pop_back();
        sentences.push_back(line);
    }
    return sentences;
}

bool all_from(const std::vector<std::string>& sentences, const std::set<std::string>& capture)
{
    for (const std::string& sentence : sentences)
        if (!capture.count(sentence))
            return false;
    return true;
}

TEST(Daemon, PassesTheCapturesSentencesAndNoReportsOfItsOwn)
{
    gpsfake_process daemon({first_capture});
    const std::string name = "gpsd://" + daemon.address();
    stderr_capture errors;
    network_source source(name, nullptr);
    ASSERT_TRUE(source.open());
    const std::vector<std::string> sentences = read_sentences(source, 40);
    EXPECT_EQ(sentences.size(), 40u);
    EXPECT_TRUE(all_from(sentences, sentences_of(first_capture)));
    EXPECT_EQ(errors.lines(), std::vector<std::string>{said(name, "connected")});
}

// Each $GPRMC fix of the capture by its time, as the receiver decodes the
// capture's own line.
std::map<std::string, gps_device> fixes_of(const std::string& capture)
{
    std::map<std::string, gps_device> fixes;
    for (const std::string& sentence : sentences_of(capture)) {
        gps_device fix("", "");
        if (fix.decode_line(sentence + "\r"))
            fixes.emplace(fix.time_field, fix);
    }
    return fixes;
}

// The receiver made from the daemon's name, as the program makes it from
// --port: update after update it shows the capture's fixes, field for
// field, and they move on.
TEST(Daemon, ReceiverShowsTheCapturesFixes)
{
    gpsfake_process daemon({first_capture});
    const std::map<std::string, gps_device> fixes = fixes_of(first_capture);
    gps_device receiver(gps_source{"gpsd://" + daemon.address(), find_the_speed});
    std::set<std::string> times;
    for (int update = 0; update < 20 && times.size() < 3; ++update) {
        receiver.gps_update();
        ASSERT_TRUE(receiver.connected);
        if (receiver.time_field.empty())
            continue;
        times.insert(receiver.time_field);
        ASSERT_TRUE(fixes.count(receiver.time_field)) << receiver.time_field;
        const gps_device& fix = fixes.at(receiver.time_field);
        EXPECT_EQ(receiver.lat_field, fix.lat_field);
        EXPECT_EQ(receiver.lon_field, fix.lon_field);
        EXPECT_EQ(receiver.speed_text, fix.speed_text);
        EXPECT_EQ(receiver.course_text, fix.course_text);
        EXPECT_EQ(receiver.date_field, fix.date_field);
    }
    EXPECT_EQ(times.size(), 3u);
}

// A daemon that is not there, or that stops: the receiver goes on, not
// connected, with the last fix it showed.
TEST(Daemon, ReceiverWithoutTheDaemonIsNotConnectedAndKeepsItsFix)
{
    const refusing_port nothing_there;
    gps_device absent(gps_source{"gpsd://" + nothing_there.address(), find_the_speed});
    absent.gps_update();
    EXPECT_FALSE(absent.connected);

    gpsfake_process daemon({first_capture});
    gps_device receiver(gps_source{"gpsd://" + daemon.address(), find_the_speed});
    for (int update = 0; update < 20 && receiver.time_field.empty(); ++update)
        receiver.gps_update();
    ASSERT_FALSE(receiver.time_field.empty());
    daemon.stop();
    std::string last_time;
    for (int update = 0; update < 20 && receiver.connected; ++update) {
        last_time = receiver.time_field;
        receiver.gps_update();
    }
    EXPECT_FALSE(receiver.connected);
    EXPECT_EQ(receiver.time_field, last_time);
}

// Two receivers behind one daemon: a device path after the port reads one
// of them only, and a path the daemon does not know fails to open, with the
// daemon's error said.
TEST(Daemon, DevicePathPicksOneReceiverOfSeveral)
{
    gpsfake_process daemon({first_capture, second_capture});
    const std::vector<std::string> devices = daemon.devices();
    ASSERT_EQ(devices.size(), 2u);
    const std::set<std::string> first = sentences_of(first_capture),
                                second = sentences_of(second_capture);
    std::set<std::string> captures_read;
    for (const std::string& device : devices) {
        network_source source("gpsd://" + daemon.address() + device, nullptr);
        ASSERT_TRUE(source.open());
        const std::vector<std::string> sentences = read_sentences(source, 20);
        ASSERT_EQ(sentences.size(), 20u) << device;
        if (all_from(sentences, first))
            captures_read.insert(first_capture);
        if (all_from(sentences, second))
            captures_read.insert(second_capture);
    }
    EXPECT_EQ(captures_read, (std::set<std::string>{first_capture, second_capture}));

    const std::string unknown = "gpsd://" + daemon.address() + "/dev/fixwatch-none";
    stderr_capture errors;
    network_source source(unknown, nullptr);
    EXPECT_FALSE(source.open());
    EXPECT_FALSE(source.open());
    EXPECT_EQ(errors.lines(),
              std::vector<std::string>{said(
                  unknown, "cannot open: the daemon says: No such device as /dev/fixwatch-none")});
}

TEST(Daemon, NotRunningIsSaidOnce)
{
    const refusing_port nothing_there;
    const std::string name = "gpsd://" + nothing_there.address();
    stderr_capture errors;
    network_source source(name, nullptr);
    EXPECT_FALSE(source.open());
    EXPECT_FALSE(source.open());
    EXPECT_EQ(errors.lines(), std::vector<std::string>{said(
                                  name, "cannot connect: refused (no GPS daemon listens there)")});
}

TEST(Daemon, StoppingMidStreamIsSaidAndLeavesTheSourceClosed)
{
    gpsfake_process daemon({first_capture});
    const std::string name = "gpsd://" + daemon.address();
    stderr_capture errors;
    network_source source(name, nullptr);
    ASSERT_TRUE(source.open());
    ASSERT_EQ(read_sentences(source, 5).size(), 5u);
    daemon.stop();
    for (int read = 0; read < 100 && !source.get().empty(); ++read) {
    }
    EXPECT_FALSE(source.open());
    const std::string refused = "cannot connect: refused (no GPS daemon listens there)";
    for (int attempt = 0; attempt < 100 && source.report().last_state() != refused; ++attempt) {
        EXPECT_FALSE(source.open());
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(errors.lines(),
              (std::vector<std::string>{
                  said(name, "connected"), said(name, "lost: the server closed the connection"),
                  said(name, "cannot connect: refused (no GPS daemon listens there)")}));
}

}  // namespace
