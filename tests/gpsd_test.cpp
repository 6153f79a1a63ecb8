// The receiver read through the real GPS daemon, fed captures by its replay
// harness gpsfake on a private loopback port: the sentences it passes
// through, one of its devices picked by path, a daemon that is not there and
// one that stops mid-stream.
#include "net/network_source.h"

#include <chrono>
#include <fstream>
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
    network_source source(name);
    ASSERT_TRUE(source.open());
    const std::vector<std::string> sentences = read_sentences(source, 40);
    EXPECT_EQ(sentences.size(), 40u);
    EXPECT_TRUE(all_from(sentences, sentences_of(first_capture)));
    EXPECT_EQ(errors.lines(), std::vector<std::string>{said(name, "connected")});
}

// The receiver decodes what the daemon passes: a $GPRMC of the capture,
// field for field as the capture's own line gives them.
TEST(Daemon, ReceiverDecodesTheCapturesFixes)
{
    gpsfake_process daemon({first_capture});
    network_source source("gpsd://" + daemon.address());
    ASSERT_TRUE(source.open());
    gps_device through_daemon("", "");
    std::string line;
    for (int read = 0; read < 200 && !through_daemon.decode_line(line = source.get()); ++read) {
    }
    ASSERT_EQ(line.rfind("$GPRMC,", 0), 0u) << line;
    if (line.back() == '\r')
        line.pop_back();
    ASSERT_TRUE(sentences_of(first_capture).count(line)) << line;
    gps_device direct("", "");
    direct.decode_line(line);
    EXPECT_EQ(through_daemon.time_field, direct.time_field);
    EXPECT_EQ(through_daemon.lat_field, direct.lat_field);
    EXPECT_EQ(through_daemon.lon_field, direct.lon_field);
    EXPECT_EQ(through_daemon.ns_hemisphere, "Southern Hemisphere");
    EXPECT_EQ(through_daemon.ew_hemisphere, "Eastern Hemisphere");
}

// Two receivers behind one daemon: a device path after the port reads one
// of them only, and a path the daemon does not know gets its error said.
TEST(Daemon, DevicePathPicksOneReceiverOfSeveral)
{
    gpsfake_process daemon({first_capture, second_capture});
    std::vector<std::string> devices;
    for (int attempt = 0; attempt < 20 && devices.size() < 2; ++attempt)
        devices = daemon.devices();
    ASSERT_EQ(devices.size(), 2u);
    const std::set<std::string> first = sentences_of(first_capture),
                                second = sentences_of(second_capture);
    std::set<std::string> captures_read;
    for (const std::string& device : devices) {
        network_source source("gpsd://" + daemon.address() + device);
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
    network_source source(unknown);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(source.get(), "");
    EXPECT_EQ(errors.lines(),
              (std::vector<std::string>{
                  said(unknown, "connected"),
                  said(unknown, "the daemon says: No such device as /dev/fixwatch-none")}));
}

TEST(Daemon, NotRunningIsSaidOnce)
{
    const refusing_port nothing_there;
    const std::string name = "gpsd://" + nothing_there.address();
    stderr_capture errors;
    network_source source(name);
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
    network_source source(name);
    ASSERT_TRUE(source.open());
    ASSERT_EQ(read_sentences(source, 5).size(), 5u);
    daemon.stop();
    for (int read = 0; read < 100 && !source.get().empty(); ++read) {
    }
    EXPECT_FALSE(source.open());
    EXPECT_EQ(errors.lines(),
              (std::vector<std::string>{
                  said(name, "connected"), said(name, "lost: the server closed the connection"),
                  said(name, "cannot connect: refused (no GPS daemon listens there)")}));
}

}  // namespace
