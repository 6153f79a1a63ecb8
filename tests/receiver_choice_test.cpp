// Which receiver the window starts with, and what a choice in its Receiver
// menu changes and remembers: tables of cases, without a window.
#include "receiver_choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The ports this machine lists: /dev/ttyUSB7 and COM4 are absent, which makes them the gone or
// unlisted ports of the cases below.
const std::vector<serial_port_entry> machine_ports = {
    {"COM3", "USB Serial Device (COM3)", true},
    {"/dev/ttyACM0", "u-blox GNSS receiver", true},
};

// One case of choose_starting_receiver: command-line choice, loaded settings and their load
// problem in, then the choice, recent list, change flag and note expected.
struct start_case {
    const char* name;
    receiver_choice named;  // on the command line
    settings kept;          // as loaded
    std::string problem;    // of the loaded settings
    receiver_choice expected;
    std::vector<std::string> recent;
    bool remembered_changed;
    std::string note;
};

// Lets gtest print a failing case by its name alone.
void PrintTo(const start_case& c, std::ostream* out)
{
    *out << c.name;
}

const std::string gone_note =
    "the port chosen last, /dev/ttyUSB7, is not there; looking for the receiver";

// Worked examples: in named_port_wins the named port has speed 0, so the kept 9600 fills it in,
// giving /dev/ttyUSB7 at 9600 with no gone note, since only a kept port is checked against the
// list. A network source is never gone, and a named one goes to the front of recent, setting
// remembered_changed only when it was not already first. A load problem and a gone port are joined
// with "; ".
const start_case start_cases[] = {
    {"nothing_kept_nothing_named", {}, {}, "", {"", find_the_speed}, {}, false, ""},
    {"kept_port_and_speed",
     {},
     {"/dev/ttyACM0", 9600, {}},
     "",
     {"/dev/ttyACM0", 9600},
     {},
     false,
     ""},
    {"kept_com_port_in_another_spelling", {}, {"com3", 0, {}}, "", {"com3", 0}, {}, false, ""},
    {"kept_network_source_is_never_gone",
     {},
     {"tcp://10.0.0.2:10110", 0, {"tcp://10.0.0.2:10110"}},
     "",
     {"tcp://10.0.0.2:10110", 0},
     {"tcp://10.0.0.2:10110"},
     false,
     ""},
    {"kept_port_gone_falls_back_to_automatic",
     {},
     {"/dev/ttyUSB7", 4800, {}},
     "",
     {"", 4800},
     {},
     false,
     gone_note},
    {"named_port_wins",
     {"/dev/ttyUSB7", 0},
     {"/dev/ttyACM0", 9600, {}},
     "",
     {"/dev/ttyUSB7", 9600},
     {},
     false,
     ""},
    {"named_speed_wins",
     {"", 38400},
     {"/dev/ttyACM0", 9600, {}},
     "",
     {"/dev/ttyACM0", 38400},
     {},
     false,
     ""},
    {"named_network_source_joins_recent",
     {"udp://:10110", 0},
     {"", 0, {"gpsd"}},
     "",
     {"udp://:10110", 0},
     {"udp://:10110", "gpsd"},
     true,
     ""},
    {"named_network_source_already_newest",
     {"gpsd", 0},
     {"", 0, {"gpsd"}},
     "",
     {"gpsd", 0},
     {"gpsd"},
     false,
     ""},
    {"damaged_settings_said",
     {},
     {"/dev/ttyACM0", 0, {}},
     "fixwatch.conf line 2: unsupported speed",
     {"/dev/ttyACM0", 0},
     {},
     false,
     "fixwatch.conf line 2: unsupported speed"},
    {"damaged_settings_and_gone_port_both_said",
     {},
     {"/dev/ttyUSB7", 0, {}},
     "fixwatch.conf line 2: unsupported speed",
     {"", 0},
     {},
     false,
     "fixwatch.conf line 2: unsupported speed; " + gone_note},
};

class StartingReceiver : public testing::TestWithParam<start_case> {};

TEST_P(StartingReceiver, FollowsTheCommandLineThenWhatIsKept)
{
    const start_case& c = GetParam();
    const starting_receiver start =
        choose_starting_receiver(c.named, loaded_settings{c.kept, c.problem}, machine_ports);
    EXPECT_EQ(start.choice.port, c.expected.port);
    EXPECT_EQ(start.choice.baud, c.expected.baud);
    EXPECT_EQ(start.remembered.recent, c.recent);
    // Only recent may change from the command line; the kept port and speed stay as loaded in
    // every case.
    EXPECT_EQ(start.remembered.port, c.kept.port) << "the command line is for this run only";
    EXPECT_EQ(start.remembered.baud, c.kept.baud);
    EXPECT_EQ(start.remembered_changed, c.remembered_changed);
    EXPECT_EQ(start.note, c.note);
}

// Uses each case's name as the test name, so names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StartingReceiver, testing::ValuesIn(start_cases),
                         [](const testing::TestParamInfo<start_case>& info) {
                             return std::string(info.param.name);
                         });

// is_speed picks choose_speed with baud, otherwise choose_port with port; the other field is
// unused.
struct menu_choice_case {
    const char* name;
    receiver_choice before;
    bool is_speed;
    std::string port;
    unsigned long baud;
    receiver_choice after;
    std::vector<std::string> recent;
};

void PrintTo(const menu_choice_case& c, std::ostream* out)
{
    *out << c.name;
}

// Only a network source changes recent; a speed choice keeps the port, a port choice keeps the
// speed, and find_the_speed is stored like any speed.
const menu_choice_case menu_choice_cases[] = {
    {"port_keeps_speed", {"", 9600}, false, "COM3", 0, {"COM3", 9600}, {"gpsd"}},
    {"automatic", {"COM3", 9600}, false, "", 0, {"", 9600}, {"gpsd"}},
    {"network_source_joins_recent",
     {"COM3", 0},
     false,
     "tcp://127.0.0.1:10110",
     0,
     {"tcp://127.0.0.1:10110", 0},
     {"tcp://127.0.0.1:10110", "gpsd"}},
    {"speed_keeps_port", {"COM3", 0}, true, "", 115200, {"COM3", 115200}, {"gpsd"}},
    {"speed_found_again",
     {"COM3", 4800},
     true,
     "",
     find_the_speed,
     {"COM3", find_the_speed},
     {"gpsd"}},
};

class MenuChoice : public testing::TestWithParam<menu_choice_case> {};

TEST_P(MenuChoice, ChangesTheChoiceAndRemembersItWhole)
{
    const menu_choice_case& c = GetParam();
    receiver_choice choice = c.before;
    // The stale /dev/ttyOld at 4800 checks that port and speed are both overwritten from the new
    // choice: port_keeps_speed must remember COM3 at 9600, not 4800.
    settings remembered{"/dev/ttyOld", 4800, {"gpsd"}};
    if (c.is_speed)
        choose_speed(choice, remembered, c.baud);
    else
        choose_port(choice, remembered, c.port);
    EXPECT_EQ(choice.port, c.after.port);
    EXPECT_EQ(choice.baud, c.after.baud);
    EXPECT_EQ(remembered.port, c.after.port);
    EXPECT_EQ(remembered.baud, c.after.baud);
    EXPECT_EQ(remembered.recent, c.recent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuChoice, testing::ValuesIn(menu_choice_cases),
                         [](const testing::TestParamInfo<menu_choice_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(ChosenSource, TakesWhatThePortOptionTakes)
{
    // Ports, gpsd and network sources with a port are accepted; blank names, a tcp source without
    // a port, a udp port above 65535 and an unknown scheme are refused.
    for (const char* name : {"COM12", "/dev/ttyUSB1", "gpsd://pi.local", "tcp://192.168.1.5:10110",
                             "udp://:10110", "gpsd"})
        EXPECT_EQ(chosen_source_problem(name), "") << name;
    for (const char* name : {"", "  ", "tcp://host", "udp://:70000", "ftp://host:21"})
        EXPECT_NE(chosen_source_problem(name), "") << name;
}

TEST(ChosenSource, ComNamesReachEveryPort)
{
    EXPECT_EQ(port_name_of("COM12"), "\\\\.\\COM12");
    EXPECT_EQ(port_name_of("com3"), "\\\\.\\COM3");
    EXPECT_EQ(port_name_of("\\\\.\\COM12"), "\\\\.\\COM12");
    EXPECT_EQ(port_name_of("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(port_name_of("COMPASS"), "COMPASS");
    // Listing is matched regardless of case, so com3 finds COM3.
    EXPECT_TRUE(is_listed("com3", machine_ports));
    EXPECT_FALSE(is_listed("COM4", machine_ports));
}

struct in_use_case {
    const char* name;
    receiver_choice choice;
    bool connected;
    std::string label;
    unsigned long line_speed;
    std::string expected;
};

// Connected sources name the label and line speed, except network sources, which show no speed.
// Unconnected ones say they are looking or waiting, adding the speed only when one was chosen, as
// in search_at_a_speed.
const in_use_case in_use_cases[] = {
    {"port_read", {"COM3", 9600}, true, "COM3", 9600, "Reading COM3 at 9600 baud"},
    {"port_found_by_the_search",
     {"", 0},
     true,
     "/dev/ttyACM0",
     115200,
     "Reading /dev/ttyACM0 at 115200 baud"},
    {"search_under_way", {"", 0}, false, "", 4800, "Looking for the receiver"},
    {"search_at_a_speed", {"", 4800}, false, "", 4800, "Looking for the receiver at 4800 baud"},
    {"port_not_answering", {"COM3", 0}, false, "COM3", 4800, "Waiting for COM3"},
    {"network",
     {"tcp://10.0.0.2:10110", 0},
     true,
     "tcp://10.0.0.2:10110",
     4800,
     "Reading tcp://10.0.0.2:10110"},
};

TEST(ChosenSource, AboutBoxNamesTheSourceAndSpeedInUse)
{
    for (const in_use_case& c : in_use_cases) {
        // The device is built from the choice, then its state is set by hand so that only
        // source_in_use's wording is tested.
        gps_device latest(gps_source{c.choice.port, c.choice.baud});
        latest.connected = c.connected;
        latest.source_label = c.label;
        latest.line_speed = c.line_speed;
        EXPECT_EQ(source_in_use(c.choice, latest), c.expected) << c.name;
    }
}

}  // namespace
