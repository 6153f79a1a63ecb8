// The settings file in folders of the test's own: written with its folders,
// replaced whole, failures said with the old file kept, unreadable files.
#include "platform/settings_store.h"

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

#include "file_tree.h"
#include "settings_compare.h"

namespace {

namespace fs = std::filesystem;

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
    const file_tree home;
    const std::string place = home.root() + "/config/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen), "");
    const loaded_settings loaded = load_settings(place);
    EXPECT_EQ(loaded.values, chosen);
    EXPECT_EQ(loaded.problem, "");
    EXPECT_EQ(contents_of(place), settings_text(chosen));
    struct stat folder;
    ASSERT_EQ(stat((home.root() + "/config/fixwatch").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(SettingsFile, ReplacesTheOldWholeAndLeavesNoTemporaryFile)
{
    const file_tree home;
    const std::string place = home.root() + "/fixwatch/fixwatch.conf";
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
    const file_tree home;
    const std::string place = home.root() + "/fixwatch/fixwatch.conf";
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
    const file_tree home;
    write_file(home.root() + "/config", "a file where a folder should be\n");
    const std::string place = home.root() + "/config/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen),
              "cannot create " + home.root() + "/config/fixwatch: Not a directory");
    EXPECT_EQ(home.names_in(""), std::vector<std::string>{"config"});
}

TEST(SettingsFile, FolderThatCannotBeWrittenIsSaid)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder; the file-size test covers a failed write";
    const file_tree home;
    fs::create_directories(home.root() + "/fixwatch");
    chmod((home.root() + "/fixwatch").c_str(), 0500);
    const std::string place = home.root() + "/fixwatch/fixwatch.conf";
    EXPECT_EQ(save_settings(place, chosen), "cannot write " + place + ": Permission denied");
    chmod((home.root() + "/fixwatch").c_str(), 0700);
}

TEST(SettingsFile, NoFileYetIsNoProblem)
{
    const file_tree home;
    const loaded_settings loaded = load_settings(home.root() + "/fixwatch/fixwatch.conf");
    EXPECT_EQ(loaded.values, settings());
    EXPECT_EQ(loaded.problem, "");
}

TEST(SettingsFile, DamagedFileIsSaidWithItsPath)
{
    const file_tree home;
    const std::string place = home.root() + "/fixwatch.conf";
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
    const file_tree home;
    const std::string place = GetParam().make(home.root());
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
