// The remembered choice: the recent list's rules, and the text of the
// settings with damaged files of every kind.
#include "settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_compare.h"

namespace {

struct recent_case {
    const char* name;
    std::vector<std::string> before;
    std::string used;
    std::vector<std::string> after;
};

// A case reads as its name in test listings, not as its bytes.
void PrintTo(const recent_case& c, std::ostream* out)
{
    *out << c.name;
}

const recent_case recent_cases[] = {
    {"first", {}, "tcp://a:1", {"tcp://a:1"}},
    {"newest_first", {"tcp://a:1", "udp://:2"}, "gpsd", {"gpsd", "tcp://a:1", "udp://:2"}},
    {"used_again_moves_to_the_front",
     {"tcp://a:1", "udp://:2", "gpsd"},
     "gpsd",
     {"gpsd", "tcp://a:1", "udp://:2"}},
    {"newest_again_stays",
     {"tcp://a:1", "udp://:2"},
     "tcp://a:1",
     {"tcp://a:1", "udp://:2"}},
    {"five_kept",
     {"tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4", "tcp://a:5"},
     "gpsd",
     {"gpsd", "tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4"}},
    {"five_kept_when_one_moves",
     {"tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4", "tcp://a:5"},
     "tcp://a:5",
     {"tcp://a:5", "tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4"}},
};

class RecentSources : public testing::TestWithParam<recent_case> {};

TEST_P(RecentSources, KeepTheLastFiveUsedNewestFirstEachOnce)
{
    settings values;
    values.recent = GetParam().before;
    remember_source(values, GetParam().used);
    EXPECT_EQ(values.recent, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Uses, RecentSources, testing::ValuesIn(recent_cases),
                         [](const testing::TestParamInfo<recent_case>& info) {
                             return std::string(info.param.name);
                         });

struct text_case {
    const char* name;
    std::string text;
    settings values;      // what is read
    std::string problem;  // what is said, "" for nothing
};

void PrintTo(const text_case& c, std::ostream* out)
{
    *out << c.name;
}

const std::string long_name(longest_setting + 1, 'x');

const text_case text_cases[] = {
    // Whole files.
    {"empty", "", {}, ""},
    {"everything",
     "port=/dev/ttyACM0\nbaud=9600\nrecent=tcp://192.168.1.5:10110\nrecent=gpsd://pi.local\n",
     {"/dev/ttyACM0", 9600, {"tcp://192.168.1.5:10110", "gpsd://pi.local"}},
     ""},
    {"automatic", "port=\nbaud=0\n", {}, ""},
    {"automatic_speed_left_empty", "port=COM3\nbaud=\n", {"COM3", 0, {}}, ""},
    {"comments_blanks_and_spaces",
     "# chosen in the menu\n\n  port = COM12 \n\tbaud\t=\t4800\n",
     {"COM12", 4800, {}},
     ""},
    {"written_on_windows", "port=COM3\r\nbaud=115200\r\n", {"COM3", 115200, {}}, ""},
    {"byte_order_mark", "\xEF\xBB\xBFport=COM3\n", {"COM3", 0, {}}, ""},
    {"no_line_feed_at_the_end", "baud=230400", {"", 230400, {}}, ""},
    {"equals_sign_in_the_value", "port=/dev/serial/by-id/a=b\n", {"/dev/serial/by-id/a=b", 0, {}},
     ""},
    {"utf8_name", "port=/dev/serial/by-id/usb-Ger\xC3\xA4t-if00\n",
     {"/dev/serial/by-id/usb-Ger\xC3\xA4t-if00", 0, {}}, ""},
    // Damaged lines, each left out.
    {"unknown_key", "port=COM3\ncolour=red\n", {"COM3", 0, {}}, "line 2: unknown key \"colour\""},
    {"not_key_value", "port COM3\nbaud=9600\n", {"", 9600, {}}, "line 1: not key=value"},
    {"bad_baud", "baud=12345\nport=COM3\n", {"COM3", 0, {}}, "line 1: unsupported speed \"12345\""},
    {"baud_not_a_number", "baud=fast\n", {}, "line 1: unsupported speed \"fast\""},
    {"baud_negative", "baud=-4800\n", {}, "line 1: unsupported speed \"-4800\""},
    {"baud_beyond_any_number", "baud=99999999999999999999999\n", {},
     "line 1: unsupported speed \"99999999999999999999999\""},
    {"port_twice", "port=COM3\nport=COM4\n", {"COM3", 0, {}},
     "line 2: port is given a second time"},
    {"not_utf8", "port=/dev/ttyACM0\xFF\nbaud=9600\n", {"", 9600, {}}, "line 1: not UTF-8 text"},
    {"overlong_utf8", "port=\xC0\xAF\n", {}, "line 1: not UTF-8 text"},
    {"utf8_surrogate", "port=\xED\xA0\x80\n", {}, "line 1: not UTF-8 text"},
    {"utf8_cut_short", "port=\xE2\x82", {}, "line 1: not UTF-8 text"},
    {"over_long_line", "port=" + long_name + std::string(64, ' ') + "\nbaud=9600\n",
     {"", 9600, {}}, "line 1: longer than 1088 bytes"},
    {"over_long_value", "port=" + long_name + "\n", {}, "line 1: port is longer than 1024 bytes"},
    {"control_character", std::string("port=COM3\0x\nbaud=4800\n", 22), {"", 4800, {}},
     "line 1: port holds a control character"},
    {"empty_recent", "recent=\nrecent=gpsd\n", {"", 0, {"gpsd"}}, "line 1: an empty recent source"},
    {"recent_twice", "recent=gpsd\nrecent=gpsd\n", {"", 0, {"gpsd"}},
     "line 2: \"gpsd\" is a recent source twice"},
    {"six_recent",
     "recent=tcp://a:1\nrecent=tcp://a:2\nrecent=tcp://a:3\nrecent=tcp://a:4\nrecent=tcp://a:5\n"
     "recent=tcp://a:6\n",
     {"", 0, {"tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4", "tcp://a:5"}},
     "line 6: more than 5 recent sources"},
    {"several_damaged_said_as_the_first", "port=COM3\nbaud=1\nspeed=2\n\xFF\n",
     {"COM3", 0, {}}, "line 2: unsupported speed \"1\" (and 2 more)"},
    {"binary", std::string("\x7f\x45\x4c\x46\x02\x01\x01\0\0\0", 10), {},
     "line 1: not key=value"},
};

class SettingsText : public testing::TestWithParam<text_case> {};

TEST_P(SettingsText, IsReadWithDamagedLinesLeftOutAndSaid)
{
    const loaded_settings loaded = parse_settings(GetParam().text);
    EXPECT_EQ(loaded.values, GetParam().values);
    EXPECT_EQ(loaded.problem, GetParam().problem);
}

TEST_P(SettingsText, WhatWasReadIsWrittenAndReadBackWhole)
{
    const settings values = parse_settings(GetParam().text).values;
    const loaded_settings again = parse_settings(settings_text(values));
    EXPECT_EQ(again.values, values);
    EXPECT_EQ(again.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsText, testing::ValuesIn(text_cases),
                         [](const testing::TestParamInfo<text_case>& info) {
                             return std::string(info.param.name);
                         });

struct storable_case {
    const char* name;
    settings chosen;
    settings kept;
};

void PrintTo(const storable_case& c, std::ostream* out)
{
    *out << c.name;
}

const storable_case storable_cases[] = {
    {"everything", {"COM3", 9600, {"gpsd", "tcp://a:1"}}, {"COM3", 9600, {"gpsd", "tcp://a:1"}}},
    {"line_feed_in_the_port", {"COM3\nbaud=4800", 9600, {}}, {"", 9600, {}}},
    {"blanks_around_the_port", {" COM3", 0, {}}, {}},
    {"speed_no_receiver_has", {"COM3", 12345, {}}, {"COM3", 0, {}}},
    {"recent_source_twice", {"", 0, {"gpsd", "gpsd", ""}}, {"", 0, {"gpsd"}}},
    {"over_long_source", {"", 0, {long_name, "gpsd"}}, {"", 0, {"gpsd"}}},
    {"not_utf8", {"/dev/\xFF", 0, {}}, {}},
};

class StorableSettings : public testing::TestWithParam<storable_case> {};

TEST_P(StorableSettings, LeaveOutWhatCouldNotBeReadBack)
{
    EXPECT_EQ(storable_settings(GetParam().chosen), GetParam().kept);
    const loaded_settings loaded = parse_settings(settings_text(GetParam().chosen));
    EXPECT_EQ(loaded.values, GetParam().kept);
    EXPECT_EQ(loaded.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Choices, StorableSettings, testing::ValuesIn(storable_cases),
                         [](const testing::TestParamInfo<storable_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(SettingsText, NamesTheKeysForWhoeverOpensTheFile)
{
    const std::string text = settings_text({"", 0, {}});
    EXPECT_NE(text.find("\nport=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbaud=0\n"), std::string::npos) << text;
    EXPECT_EQ(text[0], '#') << text;
}

}  // namespace
