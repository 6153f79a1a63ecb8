// The remembered choice: the recent list's rules, the text of the settings
// with damaged files of every kind, and the file store in folders of the
// test's own.
#include "settings.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/settings_store.h"

// Beside the settings, where the test's assertions look for them.
static bool operator==(const settings& a, const settings& b)
{
    return a.port == b.port && a.baud == b.baud && a.recent == b.recent;
}

static void PrintTo(const settings& values, std::ostream* out)
{
    *out << "port \"" << values.port << "\" baud " << values.baud << " recent {";
    for (const std::string& source : values.recent)
        *out << " \"" << source << "\"";
    *out << " }";
}

namespace {

namespace fs = std::filesystem;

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

// A folder of the test's own, removed with everything in it.
class temporary_folder {
public:
    temporary_folder()
    {
        char pattern[] = "/tmp/fixwatch-settings-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~temporary_folder() { fs::remove_all(path_); }
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;

    const std::string& path() const { return path_; }

    // The names in `folder` below this one, sorted.
    std::vector<std::string> names_in(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_ + "/" + folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

std::string contents_of(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const settings chosen = {"/dev/serial/by-id/usb-GNSS_Receiver-if00", 38400,
                         {"udp://:10110", "gpsd://pi.local"}};

TEST(SettingsFile, IsWrittenWithItsFoldersAndReadBack)
{
    const temporary_folder home;
    const std::string place = home.path() + "/config/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen), "");
    const loaded_settings loaded = load_settings(place);
    EXPECT_EQ(loaded.values, chosen);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(contents_of(place), settings_text(chosen));
    struct stat folder;
    ASSERT_EQ(stat((home.path() + "/config/fixwatch").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(SettingsFile, ReplacesTheOldWholeAndLeavesNoTemporaryFile)
{
    const temporary_folder home;
    const std::string place = home.path() + "/fixwatch/fixwatch.conf";
    ASSERT_EQ(save_settings(place, {"COM3", 4800, {"gpsd"}}), "");
    ASSERT_EQ(save_settings(place, chosen), "");
    EXPECT_EQ(load_settings(place).values, chosen);
    EXPECT_EQ(home.names_in("fixwatch"), std::vector<std::string>{"fixwatch.conf"});
}

// The file-size limit makes the write fail part way, as a full disk would,
// for root too. Restored when the test ends.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~file_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit old_;
    sighandler_t old_handler_;
};

TEST(SettingsFile, WriteThatFailsKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const temporary_folder home;
    const std::string place = home.path() + "/fixwatch/fixwatch.conf";
    ASSERT_EQ(save_settings(place, chosen), "");
    const std::string before = contents_of(place);
    std::string problem;
    {
        const file_size_limit limit(40);
        problem = save_settings(place, {"COM7", 9600, {}});
    }
    EXPECT_EQ(problem, "cannot write " + place + ": File too large");
    EXPECT_EQ(contents_of(place), before);
    EXPECT_EQ(home.names_in("fixwatch"), std::vector<std::string>{"fixwatch.conf"});
}

TEST(SettingsFile, FolderThatCannotBeMadeIsSaid)
{
    const temporary_folder home;
    write_file(home.path() + "/config", "a file where a folder should be\n");
    const std::string place = home.path() + "/config/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen),
              "cannot create " + home.path() + "/config/fixwatch: Not a directory");
    EXPECT_EQ(home.names_in(""), std::vector<std::string>{"config"});
}

TEST(SettingsFile, FolderThatCannotBeWrittenIsSaid)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder; the file-size test covers a failed write";
    const temporary_folder home;
    fs::create_directories(home.path() + "/fixwatch");
    chmod((home.path() + "/fixwatch").c_str(), 0500);
    const std::string place = home.path() + "/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen), "cannot write " + place + ": Permission denied");
    chmod((home.path() + "/fixwatch").c_str(), 0700);
}

TEST(SettingsFile, NoFileYetIsNoProblem)
{
    const temporary_folder home;
    const loaded_settings loaded = load_settings(home.path() + "/fixwatch/fixwatch.conf");
    EXPECT_EQ(loaded.values, settings());
    EXPECT_EQ(loaded.problem, "");
}

TEST(SettingsFile, DamagedFileIsSaidWithItsPath)
{
    const temporary_folder home;
    const std::string place = home.path() + "/fixwatch.conf";
    write_file(place, "port=COM3\nbaud=fast\n");
    const loaded_settings loaded = load_settings(place);
    EXPECT_EQ(loaded.values, (settings{"COM3", 0, {}}));
    EXPECT_EQ(loaded.problem, place + ": line 2: unsupported speed \"fast\"");
}

struct unreadable_case {
    const char* name;
    // Makes something unreadable in `folder` and gives the path to read.
    std::string (*make)(const std::string& folder);
    std::string problem;  // PATH stands for that path
};

void PrintTo(const unreadable_case& c, std::ostream* out)
{
    *out << c.name;
}

const unreadable_case unreadable_cases[] = {
    {"folder",
     [](const std::string& folder) {
         fs::create_directories(folder + "/fixwatch.conf");
         return folder + "/fixwatch.conf";
     },
     "PATH is not a file"},
    {"fifo",
     [](const std::string& folder) {
         mkfifo((folder + "/fixwatch.conf").c_str(), 0600);
         return folder + "/fixwatch.conf";
     },
     "PATH is not a file"},
    {"huge",
     [](const std::string& folder) {
         write_file(folder + "/fixwatch.conf", std::string(64 * 1024 + 1, '#'));
         return folder + "/fixwatch.conf";
     },
     "PATH is larger than 65536 bytes"},
    {"parent_is_a_file",
     [](const std::string& folder) {
         write_file(folder + "/fixwatch", "");
         return folder + "/fixwatch/fixwatch.conf";
     },
     "cannot read PATH: Not a directory"},
};

class UnreadableSettingsFile : public testing::TestWithParam<unreadable_case> {};

TEST_P(UnreadableSettingsFile, IsSaidAndNothingIsRead)
{
    const temporary_folder home;
    const std::string place = GetParam().make(home.path());
    std::string problem = GetParam().problem;
    problem.replace(problem.find("PATH"), 4, place);
    const loaded_settings loaded = load_settings(place);
    EXPECT_EQ(loaded.values, settings());
    EXPECT_EQ(loaded.problem, problem);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettingsFile, testing::ValuesIn(unreadable_cases),
                         [](const testing::TestParamInfo<unreadable_case>& info) {
                             return std::string(info.param.name);
                         });

// Sets an environment variable, or unsets it for nullptr, for one test.
class environment_variable {
public:
    environment_variable(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_value_ = old != nullptr;
        old_ = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~environment_variable()
    {
        if (had_value_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    environment_variable(const environment_variable&) = delete;
    environment_variable& operator=(const environment_variable&) = delete;

private:
    const char* name_;
    bool had_value_;
    std::string old_;
};

struct place_case {
    const char* name;
    const char* config_home;  // nullptr: unset
    const char* home;
    std::string place;
};

void PrintTo(const place_case& c, std::ostream* out)
{
    *out << c.name;
}

const place_case place_cases[] = {
    {"config_home", "/srv/alice/config", "/home/alice", "/srv/alice/config/fixwatch/fixwatch.conf"},
    {"config_home_unset", nullptr, "/home/alice", "/home/alice/.config/fixwatch/fixwatch.conf"},
    {"config_home_empty", "", "/home/alice", "/home/alice/.config/fixwatch/fixwatch.conf"},
    {"config_home_relative", "config", "/home/alice", "/home/alice/.config/fixwatch/fixwatch.conf"},
    {"no_home", nullptr, nullptr, ""},
};

class UserSettingsPlace : public testing::TestWithParam<place_case> {};

TEST_P(UserSettingsPlace, FollowsTheConfigurationFolderRules)
{
    const environment_variable config_home("XDG_CONFIG_HOME", GetParam().config_home);
    const environment_variable home("HOME", GetParam().home);
    EXPECT_EQ(user_settings_place(), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Environments, UserSettingsPlace, testing::ValuesIn(place_cases),
                         [](const testing::TestParamInfo<place_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(SettingsNowhere, IsSaidWhenLoadingAndSaving)
{
    const std::string nowhere =
        "nowhere to keep the settings: neither XDG_CONFIG_HOME nor HOME is set";
    EXPECT_EQ(load_settings("").problem, nowhere);
    EXPECT_EQ(save_settings("", chosen), nowhere);
}

}  // namespace
