// The receiver read on a thread of its own, and the search for a receiver
// among several ports, over real pseudo-terminals.
#include "receiver_thread.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "serial_fixture.h"

namespace {

using namespace std::chrono_literals;

// Counts the reader's calls of on_change and lets the test wait for them.
class change_counter {
public:
    void operator()()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++count_;
        changed_.notify_all();
    }
    bool wait_for_more_than(int count, std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> hold(mutex_);
        return changed_.wait_for(hold, limit, [&] { return count_ > count; });
    }
    int count()
    {
        std::lock_guard<std::mutex> hold(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Waits for changes until `holds` is true of the latest copy, or no change
// comes within the limit.
bool eventually_seen(change_counter& changes, int seen, const std::function<bool()>& holds)
{
    for (;;) {
        if (holds())
            return true;
        if (!changes.wait_for_more_than(seen, 10s))
            return holds();
        seen = changes.count();
    }
}

TEST(ReceiverThread, HandsOverEachFixAsItIsDecoded)
{
    pty_receiver receiver;
    change_counter changes;
    receiver_thread reader(gps_source{receiver.path(), 4800}, [&] { changes(); });
    gps_device fix("", "");
    reader.latest(fix);
    EXPECT_FALSE(fix.connected) << "before the first update";
    EXPECT_EQ(fix.kn_text, "0.00");

    receiver.send_line(worked_example);
    ASSERT_TRUE(changes.wait_for_more_than(0, 10s));
    reader.latest(fix);
    EXPECT_TRUE(fix.connected);
    EXPECT_EQ(fix.hours + fix.minutes + fix.seconds, "123519");
    EXPECT_EQ(fix.kn_text, "22.40");
    EXPECT_EQ(fix.port, nullptr) << "the copy holds no port";

    const int seen = changes.count();
    receiver.send_line(
        checked("GPRMC,081836.000,A,3751.650,S,14507.360,W,000.0,360.0,130998,011.3,E"));
    ASSERT_TRUE(changes.wait_for_more_than(seen, 10s));
    reader.latest(fix);
    EXPECT_FALSE(fix.north);
    EXPECT_TRUE(fix.west);
}

// A silent port holds an update for 25 s; stopping gives it up within one
// read, and the port is closed behind it.
TEST(ReceiverThread, StopEndsTheUpdateUnderWayAndClosesThePort)
{
    pty_receiver silent_receiver;
    receiver_thread reader(gps_source{silent_receiver.path(), 4800}, [] {});
    const auto started = std::chrono::steady_clock::now();
    while (!silent_receiver.in_exclusive_mode() &&
           std::chrono::steady_clock::now() < started + 10s)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(silent_receiver.in_exclusive_mode());
    reader.stop();
    EXPECT_FALSE(silent_receiver.in_exclusive_mode());
    reader.stop();
}

// A source chosen while the reader waits on a silent port: the reader lets
// the silent one go and reads the chosen one, from a fresh start, while the
// window's call returns at once.
TEST(ReceiverThread, ReadsTheSourceChosenWhileRunning)
{
    pty_receiver silent;
    pty_receiver talking;
    change_counter changes;
    receiver_thread reader(gps_source{silent.path(), 4800}, [&] { changes(); });
    gps_device fix("", "");
    // The reader holds the silent port, in the update that waits for it.
    for (int poll = 0; poll < 1000 && !silent.in_exclusive_mode(); ++poll)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(silent.in_exclusive_mode()) << "the silent port is opened";

    const int seen = changes.count();
    talking.send_line(worked_example);
    reader.read_from(gps_source{talking.path(), 9600});
    ASSERT_TRUE(eventually_seen(changes, seen, [&] {
        reader.latest(fix);
        return fix.connected && fix.source_label == talking.path();
    }));
    EXPECT_EQ(fix.hours + fix.minutes + fix.seconds, "123519");
    EXPECT_EQ(fix.source.port, talking.path());
    EXPECT_EQ(fix.line_speed, 9600u);
    EXPECT_EQ(fix.sentences.lines().size(), 1u) << "the log starts again with the new source";
    EXPECT_FALSE(silent.in_exclusive_mode()) << "the silent port is let go of";
    reader.stop();
}

// The search takes the first port that gives sentences, passing over one
// that another program holds, one that another program reads too, and one
// that says nothing at all.
TEST(ReceiverSearchAmongPorts, PassesOverPortsThatCannotBeTheReceiver)
{
    struct search_case {
        const char* what;
        int first_updates;  // updates the first candidate costs
    };
    const search_case cases[] = {
        {"held", 1},
        {"read by another program", 1},
        {"silent", 1},
    };
    for (const search_case& test : cases) {
        pty_receiver first;
        pty_receiver receiver;
        std::unique_ptr<open_port> holder;
        int other_reader = -1;
        if (std::string(test.what) == "held")
            holder = std::make_unique<open_port>(first.path());
        if (std::string(test.what) == "read by another program") {
            const pid_t child = fork();
            if (child == 0) {
                const int fd = open(first.path().c_str(), O_RDONLY | O_NOCTTY);
                pause();
                _exit(fd < 0);
            }
            other_reader = child;
        }
        gps_device gps(gps_source{"", find_the_speed});
        gps.link.list_candidates = [&] {
            return std::vector<std::string>{first.path(), receiver.path()};
        };
        receiver.send_line(worked_example);
        if (other_reader > 0)
            std::this_thread::sleep_for(200ms);
        for (int update = 0; update < test.first_updates + 1 && !gps.decoded; ++update)
            gps.gps_update();
        EXPECT_TRUE(gps.decoded) << test.what;
        EXPECT_EQ(gps.port_name, receiver.path()) << test.what;
        EXPECT_EQ(gps.link.search_report.last_state(),
                  "the receiver is " + receiver.path() +
                      " (found; the Receiver menu or --port chooses another)")
            << test.what;
        if (other_reader > 0) {
            kill(other_reader, SIGKILL);
            waitpid(other_reader, nullptr, 0);
        }
    }
}

// While it finds nothing, the search says which port it tries next and at
// what speed; the port that gives sentences is then named as the source.
TEST(ReceiverSearchAmongPorts, SaysThePortAndSpeedItTriesNext)
{
    pty_receiver silent;
    pty_receiver receiver;
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [&] {
        return std::vector<std::string>{silent.path(), receiver.path()};
    };
    receiver.send_line(worked_example);
    gps.gps_update();
    EXPECT_FALSE(gps.decoded);
    EXPECT_EQ(gps.source_label, "");
    EXPECT_EQ(gps.source_state,
              "looking for the receiver: " + receiver.path() + " at 4800 baud\xE2\x80\xA6");
    gps.gps_update();
    EXPECT_TRUE(gps.decoded);
    EXPECT_EQ(gps.source_label, receiver.path());
}

// A receiver read at the wrong speed may give whole lines of noise, fifty of
// them well within the few seconds that noise is given: the search tries the
// port's next speed all the same, not the next port.
TEST(ReceiverSearchAmongPorts, LinesOfNoiseLeadToTheNextSpeed)
{
    sentence_feeder receiver(worked_example, B9600);
    pty_receiver other;
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [&] {
        return std::vector<std::string>{receiver.path(), other.path()};
    };
    gps.gps_update();
    EXPECT_FALSE(gps.decoded);
    EXPECT_EQ(gps.source_state,
              "looking for the receiver: " + receiver.path() + " at 9600 baud\xE2\x80\xA6");
    gps.gps_update();
    EXPECT_TRUE(gps.decoded);
    EXPECT_EQ(gps.port_name, receiver.path());
    EXPECT_EQ(gps.line_speed, 9600u);
}

// A round that finds no receiver names the ports that are there and sent
// nothing (one held by another program, one silent), not one that is gone,
// and says so through the rounds that follow over the same ports.
TEST(ReceiverSearchAmongPorts, RoundInVainNamesThePortsTried)
{
    pty_receiver held;
    pty_receiver silent;
    const open_port holder(held.path());
    const std::string gone = "/dev/fixwatch-no-such-port";
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [&] {
        return std::vector<std::string>{held.path(), gone, silent.path()};
    };
    const std::string in_vain = "none of " + held.path() + ", " + silent.path() +
                                " sends NMEA; choose the port in the Receiver menu";
    for (int update = 0; update < 3; ++update)
        gps.gps_update();
    EXPECT_EQ(gps.source_state, in_vain);
    EXPECT_EQ(gps.link.search_report.last_state(), in_vain);
    gps.gps_update();
    EXPECT_EQ(gps.port_name, held.path()) << "a second round";
    EXPECT_EQ(gps.source_state, in_vain);
}

// A receiver once found is kept through an update that brings no RMC
// sentence, quiet for its 25 s or giving fifty other sentences; another port
// that talks is not tried meanwhile.
struct spell_case {
    const char* name;
    int other_sentences;
};

void PrintTo(const spell_case& spell, std::ostream* out)
{
    *out << spell.name;
}

class ReceiverFoundIsKept : public testing::TestWithParam<spell_case> {};

TEST_P(ReceiverFoundIsKept, ThroughAnUpdateWithoutFix)
{
    pty_receiver receiver;
    pty_receiver other;
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [&] {
        return std::vector<std::string>{receiver.path(), other.path()};
    };
    receiver.send_line(worked_example);
    gps.gps_update();
    ASSERT_TRUE(gps.decoded);

    const std::string fix_only =
        checked("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    std::string spell;
    for (int line = 0; line < GetParam().other_sentences; ++line)
        spell += fix_only;
    receiver.feed(spell);
    gps.gps_update();
    receiver.finish_feed();
    EXPECT_FALSE(gps.decoded);
    EXPECT_EQ(gps.port_name, receiver.path());
    EXPECT_EQ(gps.source_label, receiver.path());

    other.send_line(south_west);
    receiver.send_line(worked_example);
    gps.gps_update();
    EXPECT_TRUE(gps.decoded);
    EXPECT_EQ(gps.port_name, receiver.path());
    EXPECT_TRUE(gps.north);
}

INSTANTIATE_TEST_SUITE_P(Spells, ReceiverFoundIsKept,
                         testing::Values(spell_case{"fifty_other_sentences", 50},
                                         spell_case{"quiet", 0}),
                         [](const testing::TestParamInfo<spell_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReceiverSearchAmongPorts, NoCandidateIsSaidAndTriedAgain)
{
    int listings = 0;
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [&] {
        ++listings;
        return std::vector<std::string>{};
    };
    gps.gps_update();
    gps.gps_update();
    EXPECT_FALSE(gps.connected);
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(gps.source_state.rfind("no receiver found yet", 0), 0u) << gps.source_state;
}

// Ports that are listed but gone by the time they are tried count as none.
TEST(ReceiverSearchAmongPorts, OnlyPortsGoneIsNoPortAtAll)
{
    gps_device gps(gps_source{"", find_the_speed});
    gps.link.list_candidates = [] {
        return std::vector<std::string>{"/dev/fixwatch-no-such-port"};
    };
    gps.gps_update();
    EXPECT_EQ(gps.source_state, no_receiver_port);
}

}  // namespace
