// The network sources from the receiver's side: the line splitter that all
// of them share, the names they go by, and real loopback servers and
// datagrams that send captures, refuse, drop, flood, stall or stay silent,
// with a stand-in for the resolver where a name must stand for chosen
// loopback addresses or never answer.
#include "line_splitter.h"
#include "net/network_name.h"
#include "net/network_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gps.h"
#include "loopback_server.h"
#include "stderr_capture.h"

namespace {

using namespace std::chrono_literals;

const char fix_sentence[] =
    "$GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74";

// The sentence as a source gives it: its carriage return kept.
const std::string fix_line = std::string(fix_sentence) + "\r";

// Generous: a get() waits half a second at most, so anything near this
// bound is a hang.
const auto hang_bound = 5s;

std::string said(const std::string& port, const std::string& state)
{
    return port + ": " + state;
}

// The lines said on standard error, without the program's name in front,
// which is the test's own on one system and the program's on the other.
std::vector<std::string> states_said(stderr_capture& errors)
{
    std::vector<std::string> states;
    for (const std::string& line : errors.lines())
        states.push_back(line.substr(line.find(": ") + 2));
    return states;
}

// The capture's byte stream without its '#' header lines.
std::string capture_stream(const std::string& name)
{
    std::ifstream file(std::string(FIXWATCH_CORPUS_DIR) + "/" + name);
    std::string stream, line;
    while (std::getline(file, line))
        if (line.empty() || line[0] != '#')
            stream += line + "\n";
    return stream;
}

std::vector<std::string> lines_of(const std::string& stream)
{
    std::vector<std::string> lines;
    std::istringstream text(stream);
    std::string line;
    while (std::getline(text, line))
        lines.push_back(line);
    return lines;
}

struct splitter_case {
    const char* what;
    std::vector<std::string> pieces;
    bool datagrams;
    std::vector<std::string> lines;
    std::uint64_t dropped;
};

std::vector<std::string> split(const splitter_case& test, std::uint64_t& dropped)
{
    line_splitter splitter;
    for (const std::string& piece : test.pieces) {
        if (test.datagrams)
            splitter.add_datagram(piece.data(), piece.size());
        else
            splitter.add(piece.data(), piece.size());
    }
    std::vector<std::string> lines;
    std::string line;
    while (splitter.next_line(line))
        lines.push_back(line);
    splitter.cut();
    dropped = splitter.dropped();
    return lines;
}

std::vector<std::string> megabyte_in_pieces()
{
    std::vector<std::string> pieces(1024, std::string(1024, 'x'));
    pieces.push_back("\r\n$GPRMC\r\n");
    return pieces;
}

TEST(LineSplitter, GivesWholeLinesOnlyAndCountsTheRest)
{
    const std::string x4096(4096, 'x');
    const splitter_case cases[] = {
        {"a sentence", {"AB\r\n"}, false, {"AB\r"}, 0},
        {"a sentence in two pieces", {"A", "B\r\n"}, false, {"AB\r"}, 0},
        {"two sentences in one piece", {"A\r\nB\r\n"}, false, {"A\r", "B\r"}, 0},
        {"a line cut off before its line feed", {"A\r\nB"}, false, {"A\r"}, 1},
        {"a fragment that reads as a sentence", {"$GPRMC,235959.000,A,5130.1"}, false, {}, 1},
        {"empty lines", {"\n\n"}, false, {"", ""}, 0},
        {"a NUL byte", {std::string("A\0B\n", 4)}, false, {std::string("A\0B", 3)}, 0},
        {"a megabyte without a line feed", megabyte_in_pieces(), false, {"$GPRMC\r"}, 1},
        {"a line of exactly the limit", {x4096, "\nB\n"}, false, {x4096, "B"}, 0},
        {"a line over the limit", {x4096 + "yz\nB\n"}, false, {"B"}, 1},
        {"a line over the limit, cut off", {x4096 + "yz"}, false, {}, 1},
        {"a datagram of sentences", {"A\r\nB\r\n"}, true, {"A\r", "B\r"}, 0},
        {"a datagram without its last line feed", {"A\r\nB"}, true, {"A\r", "B"}, 0},
        {"datagrams of one sentence each", {"A", "B\r\n", "C"}, true, {"A", "B\r", "C"}, 0},
    };
    for (const splitter_case& test : cases) {
        std::uint64_t dropped = 0;
        EXPECT_EQ(split(test, dropped), test.lines) << test.what;
        EXPECT_EQ(dropped, test.dropped) << test.what;
    }
}

struct name_case {
    const char* name;
    network_kind kind;
    const char* host;
    const char* port;
    const char* device;
    const char* problem;
};

TEST(NetworkName, PartsDefaultsAndMistakes)
{
    const network_kind gpsd = network_kind::gpsd, tcp = network_kind::tcp, udp = network_kind::udp;
    const name_case cases[] = {
        {"gpsd", gpsd, "localhost", "2947", "", ""},
        {"gpsd://", gpsd, "localhost", "2947", "", ""},
        {"gpsd://pi.local", gpsd, "pi.local", "2947", "", ""},
        {"gpsd://localhost:2948/dev/ttyACM0", gpsd, "localhost", "2948", "/dev/ttyACM0", ""},
        {"gpsd://[::1]/dev/ttyUSB1", gpsd, "::1", "2947", "/dev/ttyUSB1", ""},
        {"tcp://192.168.1.10:10110", tcp, "192.168.1.10", "10110", "", ""},
        {"tcp://[fe80::1]:10110", tcp, "fe80::1", "10110", "", ""},
        {"udp://:10110", udp, "", "10110", "", ""},
        {"udp://192.168.1.255:10110", udp, "192.168.1.255", "10110", "", ""},
        // A name that cannot be used: only why is checked.
        {"tcp://plotter", tcp, "", "", "", "no port given (tcp://HOST:PORT)"},
        {"tcp://:10110", tcp, "", "", "", "no host given (tcp://HOST:PORT)"},
        {"udp://:70000", udp, "", "", "", "port 70000 is not in 1-65535 (udp://[HOST]:PORT)"},
        {"gpsd://host:x", gpsd, "", "", "", "\"x\" is not a port number (gpsd://HOST[:PORT][/DEVICE])"},
        {"tcp://[::1:10110", tcp, "", "", "", "the host's brackets do not close (tcp://HOST:PORT)"},
    };
    for (const name_case& test : cases) {
        EXPECT_TRUE(is_network_source(test.name)) << test.name;
        const network_name name = parse_network_name(test.name);
        EXPECT_EQ(name.problem, test.problem) << test.name;
        if (!name.problem.empty())
            continue;
        EXPECT_EQ(name.kind, test.kind) << test.name;
        EXPECT_EQ(name.host, test.host) << test.name;
        EXPECT_EQ(name.port, test.port) << test.name;
        EXPECT_EQ(name.device, test.device) << test.name;
    }
    for (const char* device : {"/dev/ttyUSB0", "\\\\.\\COM5", "gpsdx", "http://host:80", "tcp:/x"})
        EXPECT_FALSE(is_network_source(device)) << device;
}


// Takes lines until `count` have come or a get() brings none.
std::vector<std::string> take_lines(network_source& source, std::size_t count)
{
    std::vector<std::string> lines;
    while (lines.size() < count) {
        std::string line = source.get();
        if (line.empty())
            break;
        lines.push_back(line);
    }
    return lines;
}

// Tries to open the source, as the reader does at each update, until it is
// open or `limit` has passed.
bool open_within(network_source& source, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!source.open()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Tries to open the source until `done` holds, or `limit` has passed;
// whether it came to hold.
bool tries_until(network_source& source, const std::function<bool()>& done,
                 std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        source.open();
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

bool tries_until_said(network_source& source, const std::string& state,
                      std::chrono::seconds limit)
{
    return tries_until(source, [&] { return source.report().last_state() == state; }, limit);
}

// A stand-in for the resolver: whatever the name, the addresses of the
// loopback `ports` in this order. It counts its lookups.
struct loopback_lookup {
    std::vector<int> ports;
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);

    address_lookup operator()(const std::string&, const std::string&, socket_kind kind) const
    {
        ++*count;
        address_lookup found;
        for (const int port : ports) {
            const address_lookup one = look_up("127.0.0.1", std::to_string(port), kind);
            found.addresses.insert(found.addresses.end(), one.addresses.begin(),
                                   one.addresses.end());
        }
        return found;
    }
};

// Any name will do for the stand-in; this one the system could not find.
const char stand_in_name[] = "tcp://plotter.fixwatch.invalid:10110";

// A resolver that does not answer until the test lets it; it says when it
// has been asked.
struct hanging_lookup {
    struct gate {
        std::mutex lock;
        std::condition_variable changed;
        bool asked = false;
        bool released = false;
    };
    std::shared_ptr<gate> state = std::make_shared<gate>();

    address_lookup operator()(const std::string&, const std::string&, socket_kind) const
    {
        std::unique_lock<std::mutex> hold(state->lock);
        state->asked = true;
        state->changed.notify_all();
        state->changed.wait(hold, [this] { return state->released; });
        return {{}, "no such host"};
    }
    void wait_until_asked() const
    {
        std::unique_lock<std::mutex> hold(state->lock);
        state->changed.wait(hold, [this] { return state->asked; });
    }
    bool asked() const
    {
        const std::lock_guard<std::mutex> hold(state->lock);
        return state->asked;
    }
    void release() const
    {
        const std::lock_guard<std::mutex> hold(state->lock);
        state->released = true;
        state->changed.notify_all();
    }
};

TEST(TcpSource, ReadsACaptureThenTellsTheServerClosed)
{
    const std::string stream = capture_stream("bu353s4.log");
    loopback_server server([&](int client) { send_all(client, stream); });
    const std::string name = "tcp://" + server.address();
    stderr_capture errors;
    network_source source(name, nullptr);
    ASSERT_TRUE(source.open());
    const std::vector<std::string> expected = lines_of(stream);
    EXPECT_EQ(take_lines(source, expected.size()), expected);
    EXPECT_EQ(source.get(), "");
    EXPECT_EQ(states_said(errors), (std::vector<std::string>{
                                  said(name, "connected"),
                                  said(name, "lost: the server closed the connection"),
                              }));
    EXPECT_EQ(source.lines_dropped(), 0u);
}

// A sentence without a checksum is valid, so only its line feed tells that
// it came whole: a fragment and a closed connection give no line.
TEST(TcpSource, AFragmentBeforeTheServerClosesIsDroppedAndCounted)
{
    loopback_server server([](int client) { send_all(client, "$GPRMC,235959.000,A,5130.1"); });
    network_source source("tcp://" + server.address(), nullptr);
    ASSERT_TRUE(source.open());
    for (int call = 0; call < 10 && source.open(); ++call)
        EXPECT_EQ(source.get(), "");
    EXPECT_EQ(source.lines_dropped(), 1u);
}

TEST(TcpSource, RefusedOrNoSuchHostIsSaidOnce)
{
    const refusing_port nothing_there;
    struct {
        std::string name;
        const char* state;
    } const cases[] = {
        {"tcp://" + nothing_there.address(), "cannot connect: refused"},
        // Two dots in a row: the resolver refuses the name without asking a
        // name server.
        {"tcp://no..such..host:10110", "cannot connect: no such host"},
        {"tcp://plotter", "cannot use: no port given (tcp://HOST:PORT)"},
    };
    for (const auto& test : cases) {
        stderr_capture errors;
        network_source source(test.name, nullptr);
        EXPECT_FALSE(source.open()) << test.name;
        EXPECT_EQ(source.get(), "") << test.name;
        EXPECT_FALSE(source.open()) << test.name;
        EXPECT_EQ(states_said(errors), std::vector<std::string>{said(test.name, test.state)});
        EXPECT_EQ(source.report().last_state(), test.state);
    }
}

// After the server has gone the source waits a second before it tries
// again, then twice as long after each failure; the server back, it reads
// again.
TEST(TcpSource, ReadsAgainWhenTheServerComesBack)
{
    const auto send_fix = [](int client) { send_all(client, std::string(fix_sentence) + "\r\n"); };
    auto server = std::make_unique<loopback_server>(send_fix);
    const int port = server->port();
    const std::string name = "tcp://" + server->address();
    stderr_capture errors;
    network_source source(name, nullptr);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(source.get(), fix_line);
    server.reset();
    EXPECT_EQ(source.get(), "");
    EXPECT_FALSE(source.open());
    ASSERT_TRUE(tries_until_said(source, "cannot connect: refused", 10s));

    server = std::make_unique<loopback_server>(send_fix, port);
    ASSERT_TRUE(open_within(source, 10s));
    EXPECT_EQ(source.get(), fix_line);
    EXPECT_EQ(states_said(errors), (std::vector<std::string>{
                                  said(name, "connected"),
                                  said(name, "lost: the server closed the connection"),
                                  said(name, "cannot connect: refused"),
                                  said(name, "connected"),
                              }));
}

// A name for two addresses whose first drops every packet: after its own
// time-out, the second one serves.
TEST(TcpSource, AnAddressThatDropsPacketsIsPassedForTheNext)
{
    const stalled_port dropping;
    loopback_server server([](int client) {
        if (send_all(client, std::string(fix_sentence) + "\r\n"))
            wait_for_close(client);
    });
    const loopback_lookup lookup{{dropping.port(), server.port()}};
    stderr_capture errors;
    network_source source(stand_in_name, nullptr, lookup);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(source.get(), fix_line);
    EXPECT_EQ(states_said(errors), std::vector<std::string>{said(stand_in_name, "connected")});
}

// The addresses found are kept: the source connects again without a new
// lookup, and looks the name up again only once none of them answers.
TEST(TcpSource, ReconnectsWithoutLookingTheNameUpAgainUntilNoAddressAnswers)
{
    auto server = std::make_unique<loopback_server>(
        [](int client) { send_all(client, std::string(fix_sentence) + "\r\n"); });
    const loopback_lookup lookup{{server->port()}};
    network_source source(stand_in_name, nullptr, lookup);
    for (int connection = 0; connection < 2; ++connection) {
        ASSERT_TRUE(open_within(source, 10s)) << connection;
        EXPECT_EQ(source.get(), fix_line) << connection;
        EXPECT_EQ(source.get(), "") << connection;
        EXPECT_FALSE(source.open()) << connection;
    }
    EXPECT_EQ(*lookup.count, 1);
    server.reset();
    ASSERT_TRUE(tries_until_said(source, "cannot connect: refused", 10s));
    EXPECT_EQ(*lookup.count, 1);
    EXPECT_TRUE(tries_until(source, [&] { return *lookup.count == 2; }, 10s));
}

// Sets `stop` from another thread once `ready` holds and a little more time
// has passed, as the window does when the user quits.
class stopper {
public:
    stopper(std::atomic<bool>& stop, std::function<void()> ready)
        : thread_([&stop, ready] {
              ready();
              std::this_thread::sleep_for(200ms);
              stop = true;
          })
    {
    }
    ~stopper() { thread_.join(); }

private:
    std::thread thread_;
};

// A stop request ends a lookup that does not answer and a connection that
// hangs: open() gives up, says nothing, and leaves the lookup to finish
// alone.
TEST(NetworkSource, AStopRequestEndsAHangingLookupOrConnect)
{
    const hanging_lookup resolver;
    {
        std::atomic<bool> stop{false};
        network_source source(stand_in_name, &stop, resolver);
        const stopper quit(stop, [&] { resolver.wait_until_asked(); });
        EXPECT_FALSE(source.open());
        EXPECT_EQ(source.report().last_state(), "");
    }
    resolver.release();

    const stalled_port dropping;
    std::atomic<bool> stop{false};
    network_source source("tcp://" + dropping.address(), &stop);
    const stopper quit(stop, [] {});
    EXPECT_FALSE(source.open());
    EXPECT_EQ(source.report().last_state(), "");
}

TEST(TcpSource, AMegabyteLineIsDroppedAndTheNextSentenceComesThrough)
{
    loopback_server server([](int client) {
        if (send_all(client, std::string(1 << 20, 'x')) &&
            send_all(client, "\r\n" + std::string(fix_sentence) + "\r\n"))
            wait_for_close(client);
    });
    network_source source("tcp://" + server.address(), nullptr);
    ASSERT_TRUE(source.open());
    std::vector<std::string> lines;
    for (int call = 0; call < 40 && (lines.empty() || lines.back() != fix_line); ++call) {
        const std::string line = source.get();
        if (!line.empty())
            lines.push_back(line);
    }
    EXPECT_EQ(lines, std::vector<std::string>{fix_line});
    EXPECT_EQ(source.lines_dropped(), 1u);
}

// A server that says nothing, or a sentence a byte a second: each get()
// ends empty, as on a silent port, and the connection stays.
TEST(TcpSource, SilentOrTricklingServerHoldsAGetNoLongerThanASilentPort)
{
    struct {
        const char* what;
        std::function<void(int)> serve;
    } const cases[] = {
        {"silent", [](int client) { wait_for_close(client); }},
        {"a byte a second",
         [](int client) {
             for (char byte : std::string(fix_sentence))
                 if (!send_all(client, std::string(1, byte)))
                     return;
                 else
                     std::this_thread::sleep_for(1s);
         }},
    };
    for (const auto& test : cases) {
        loopback_server server(test.serve);
        network_source source("tcp://" + server.address(), nullptr);
        ASSERT_TRUE(source.open()) << test.what;
        for (int call = 0; call < 3; ++call) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(source.get(), "") << test.what;
            EXPECT_LT(std::chrono::steady_clock::now() - start, hang_bound) << test.what;
        }
        EXPECT_TRUE(source.open()) << test.what;
        EXPECT_TRUE(source.receiving()) << test.what;
    }
}

// A UDP source on a port free a moment ago, open; none when every port
// tried was taken meanwhile.
std::unique_ptr<network_source> listening_source(const std::string& host, int& port)
{
    std::unique_ptr<network_source> source;
    port = on_a_free_port(socket_kind::datagram, [&](int free_port) {
        source.reset(new network_source("udp://" + host + ":" + std::to_string(free_port), nullptr));
        return source->open();
    });
    return source;
}

TEST(UdpSource, DatagramsOfSeveralSentencesOnTheLoopbackOrEveryAddress)
{
    for (const std::string host : {"127.0.0.1", ""}) {
        stderr_capture errors;
        int port = 0;
        const auto source = listening_source(host, port);
        const std::string name = "udp://" + host + ":" + std::to_string(port);
        send_datagram(port, "$GPGGA,1\r\n$GPGSA,2\r\n" + std::string(fix_sentence) + "\r\n");
        send_datagram(port, "$GPRMC,without a line feed");
        EXPECT_EQ(take_lines(*source, 4),
                  (std::vector<std::string>{"$GPGGA,1\r", "$GPGSA,2\r", fix_line,
                                            "$GPRMC,without a line feed"}))
            << name;
        EXPECT_EQ(source->get(), "") << name;
        source->close();
        EXPECT_EQ(states_said(errors), std::vector<std::string>{said(name, "listening")});
    }
}

// Listening on every address hears senders of both families.
TEST(UdpSource, HearsIpv6AndIpv4SendersOnEveryAddress)
{
    int port = 0;
    const auto source = listening_source("", port);
    for (const char* sender : {"::1", "127.0.0.1"}) {
        send_datagram(port, std::string(fix_sentence) + "\r\n", sender);
        EXPECT_EQ(source->get(), fix_line) << sender;
    }
}

// Nothing for 5 s: the source is not receiving, and says so; the next
// datagram makes it receive again.
TEST(UdpSource, SilenceOfFiveSecondsIsNotReceivingUntilTheNextLine)
{
    stderr_capture errors;
    int port = 0;
    const auto source = listening_source("", port);
    const std::string name = "udp://:" + std::to_string(port);
    EXPECT_TRUE(source->receiving());
    for (int call = 0; call < 40 && source->receiving(); ++call)
        EXPECT_EQ(source->get(), "");
    EXPECT_FALSE(source->receiving());
    EXPECT_TRUE(source->open());
    send_datagram(port, std::string(fix_sentence) + "\r\n");
    EXPECT_EQ(source->get(), fix_line);
    EXPECT_TRUE(source->receiving());
    EXPECT_EQ(states_said(errors), (std::vector<std::string>{
                                  said(name, "listening"),
                                  said(name, "nothing received for 5 s"),
                                  said(name, "receiving again"),
                              }));
}

// The receiver made from a network name, as the program makes it from
// --port: it shows the fix that a TCP server or a datagram sends, and is not
// connected when nothing answers.
TEST(NetworkReceiver, ShowsTheFixSentOverTcpAndUdpAndNotConnectedWhenRefused)
{
    gps_device expected("", "");
    ASSERT_TRUE(expected.decode_line(fix_line));

    loopback_server server([](int client) {
        if (send_all(client, "$GPGGA,123519,4807.038,N\r\n" + fix_line + "\n"))
            wait_for_close(client);
    });
    gps_device over_tcp(gps_source{"tcp://" + server.address(), find_the_speed});
    over_tcp.gps_update();
    EXPECT_TRUE(over_tcp.connected);
    EXPECT_EQ(over_tcp.lat_field, expected.lat_field);
    EXPECT_EQ(over_tcp.lon_field, expected.lon_field);

    // Datagrams sent before the receiver listens are lost: they go on until
    // one is read.
    const int port = free_loopback_port(socket_kind::datagram);
    gps_device over_udp(gps_source{"udp://:" + std::to_string(port), find_the_speed});
    std::atomic<bool> done{false};
    std::thread sender([&] {
        while (!done) {
            send_datagram(port, "$GPGSA,A,3\r\n" + fix_line + "\n");
            std::this_thread::sleep_for(100ms);
        }
    });
    over_udp.gps_update();
    done = true;
    sender.join();
    EXPECT_TRUE(over_udp.connected);
    EXPECT_EQ(over_udp.lat_field, expected.lat_field);

    const refusing_port nothing_there;
    gps_device refused(gps_source{"tcp://" + nothing_there.address(), find_the_speed});
    refused.gps_update();
    EXPECT_FALSE(refused.connected);
    EXPECT_EQ(refused.kn_text, "0.00");
}

}  // namespace
