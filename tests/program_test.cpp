// The programs as a user starts them: the arguments they answer and refuse,
// and what Fixwatch says on standard error about its port while it runs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "loopback_server.h"
#include "pty_receiver.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

const std::string fed_sentence = worked_example;

std::string contents(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, count);
    return text;
}

// A program started with its standard output and error kept in files.
class started_program {
public:
    explicit started_program(child_command command)
        : config_(settings_folder()), out_(std::tmpfile()), err_(std::tmpfile())
    {
        // The program keeps what it is told to read in a settings folder of
        // the test's, never in the user's.
        command.set("XDG_CONFIG_HOME", config_);
        process_ = child_process(
            command.redirect(STDOUT_FILENO, fileno(out_)).redirect(STDERR_FILENO, fileno(err_)));
    }
    ~started_program()
    {
        process_ = child_process();
        std::fclose(out_);
        std::fclose(err_);
        std::filesystem::remove_all(config_);
    }
    started_program(const started_program&) = delete;
    started_program& operator=(const started_program&) = delete;

    // Waits for the program's end; its exit code, or -1 if a signal ended it.
    int exit_code() { return exit_code_of(process_.wait()); }
    void stop()
    {
        process_.signal(SIGKILL);
        process_.wait();
    }
    bool running() { return process_.running(); }
    void signal(int signal_number) { process_.signal(signal_number); }
    std::string out() const { return contents(out_); }
    std::string err() const { return contents(err_); }

private:
    static std::string settings_folder()
    {
        char name[] = "/tmp/fixwatch-settings-XXXXXX";
        return mkdtemp(name) ? name : "";
    }

    std::string config_;
    std::FILE* out_;
    std::FILE* err_;
    child_process process_;
};

struct command_case {
    std::vector<std::string> command;
    int exit_code;
    // The start of the answer: on standard output for exit code 0, on
    // standard error otherwise, with the other stream empty.
    std::string answer;
};

TEST(CommandLine, ProgramsAnswerHelpAndVersionAndRefuseOtherArguments)
{
    const std::string usage = "usage: fixwatch [--port NAME] [--baud N]\n";
    // The version, then the copyright and the licence, as GNU tools give them.
    const std::string licence = std::string("Copyright (C) 2026 the Fixwatch developers.\n") +
                                "License MIT: <https://opensource.org/license/mit>.\n";
    // A wrong command line: the reason and where to find the usage, no more.
    const auto refused = [](const std::string& program, const std::string& reason) {
        return program + ": " + reason + "\nTry '" + program + " --help'.\n";
    };
    const std::string speeds = "(4800, 9600, 19200, 38400, 57600, 115200 or 230400)";
    const command_case cases[] = {
        {{FIXWATCH_EXE, "--help"}, 0, usage},
        {{FIXWATCH_EXE, "--version"}, 0, "fixwatch " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_EXE, "--port", "COM3", "--version"}, 0, "fixwatch " FIXWATCH_VERSION "\n"},
        {{FIXWATCH_EXE, "--help", "--version"}, 0, usage},
        {{FIXWATCH_EXE, "--bogus", "--help"}, 0, usage},
        {{FIXWATCH_EXE, "--verbose"}, 2, refused("fixwatch", "unexpected argument \"--verbose\"")},
        {{FIXWATCH_EXE, "COM5"}, 2, refused("fixwatch", "unexpected argument \"COM5\"")},
        {{FIXWATCH_EXE, "--baud", "4801"},
         2,
         refused("fixwatch", "unsupported speed \"4801\" " + speeds)},
        {{FIXWATCH_EXE, "--port"}, 2, refused("fixwatch", "--port needs a value")},
        {{FIXWATCH_EXE, "--port", "/dev/ttyUSB0", "--port", "/dev/ttyUSB1"},
         2,
         refused("fixwatch", "--port is given more than once")},
        {{FIXWATCH_EXE, "--baud", "4800", "--baud", "9600"},
         2,
         refused("fixwatch", "--baud is given more than once")},
        // A name that can never be a source ends the program at once; a
        // device or host that is not there yet would open the window.
        {{FIXWATCH_EXE, "--port", "udp://:99999"},
         2,
         refused("fixwatch", "--port \"udp://:99999\": port 99999 is not in 1-65535 "
                             "(udp://[HOST]:PORT)")},
        {{FIXWATCH_EXE, "--port", "tcp://127.0.0.1"},
         2,
         refused("fixwatch", "--port \"tcp://127.0.0.1\": no port given (tcp://HOST:PORT)")},
        {{FIXWATCH_EXE, "--port", "tcp://:10110"},
         2,
         refused("fixwatch", "--port \"tcp://:10110\": no host given (tcp://HOST:PORT)")},
        {{FIXWATCH_EXE, "--port", "udp://"},
         2,
         refused("fixwatch", "--port \"udp://\": no port given (udp://[HOST]:PORT)")},
        {{FIXWATCH_EXE, "--port", "http://example"},
         2,
         refused("fixwatch", "--port \"http://example\": no source is named http:// "
                             "(gpsd://, tcp:// and udp:// are)")},
        {{FIXWATCH_SIM, "--help"}, 0, "usage: fixwatch-sim "},
        {{FIXWATCH_SIM, "--version"}, 0, "fixwatch-sim " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_SIM, "--baud", "1234", "--help"}, 0, "usage: fixwatch-sim "},
        {{FIXWATCH_SIM, "--speed"}, 2, refused("fixwatch-sim", "unexpected argument \"--speed\"")},
        {{FIXWATCH_SIM, "--baud", "1234"},
         2,
         refused("fixwatch-sim", "unsupported speed \"1234\" " + speeds)},
        {{FIXWATCH_SIM, "--talker", "GPS"},
         2,
         refused("fixwatch-sim", "--talker \"GPS\": two capital letters, such as GP or GN")},
        {{FIXWATCH_SIM, "--faults", "--replay", "x"},
         2,
         refused("fixwatch-sim", "--faults and --replay cannot go together")},
        {{FIXWATCH_SIM, "--loop"}, 2, refused("fixwatch-sim", "--loop goes with --replay")},
        {{FIXWATCH_SIM, "--baud", "4800", "--baud", "9600"},
         2,
         refused("fixwatch-sim", "--baud is given more than once")},
        {{FIXWATCH_SIM, "--link"}, 2, refused("fixwatch-sim", "--link needs a value")},
        {{FIXWATCH_SNAPSHOT, "--help"}, 0, "usage: fixwatch-snapshot "},
        {{FIXWATCH_SNAPSHOT, "--version"}, 0, "fixwatch-snapshot " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_SNAPSHOT, "--out", "x.png", "--help"}, 0, "usage: fixwatch-snapshot "},
        {{FIXWATCH_SNAPSHOT, "--size", "10"},
         2,
         refused("fixwatch-snapshot", "unexpected argument \"--size\"")},
        {{FIXWATCH_SNAPSHOT}, 2, refused("fixwatch-snapshot", "--out FILE.png is needed")},
        {{FIXWATCH_SNAPSHOT, "--out", "a.png", "--out", "b.png"},
         2,
         refused("fixwatch-snapshot", "--out is given more than once")},
    };
    // Without a display: an answer must come before any window is tried.
    unsetenv("DISPLAY");
    for (const command_case& c : cases) {
        started_program program{child_command(c.command)};
        std::string what;
        for (const std::string& word : c.command)
            what += word + " ";
        EXPECT_EQ(program.exit_code(), c.exit_code) << what;
        const std::string answer = c.exit_code == 0 ? program.out() : program.err();
        const std::string other = c.exit_code == 0 ? program.err() : program.out();
        if (c.exit_code == 0)
            EXPECT_EQ(answer.compare(0, c.answer.size(), c.answer), 0) << what << ": " << answer;
        else
            EXPECT_EQ(answer, c.answer) << what;
        EXPECT_EQ(other, "") << what;
    }
}

// The version tells builds apart: the version being made, with the commit
// it was built from when built from a git checkout, as every program says.
TEST(CommandLine, VersionNamesTheReleaseOrTheCommitInDevelopment)
{
    const std::string version = FIXWATCH_VERSION;
    EXPECT_TRUE(std::regex_match(version,
                                 std::regex("[0-9]+\\.[0-9]+\\.[0-9]+(~dev)?( \\([0-9a-f]{7,}\\))?")))
        << version;
    if (std::filesystem::exists(FIXWATCH_SOURCE_DIR "/.git")) {
        EXPECT_NE(version.find(" ("), std::string::npos) << version;
    }
    for (const char* program : {FIXWATCH_EXE, FIXWATCH_SIM, FIXWATCH_SNAPSHOT}) {
        started_program started{child_command({program, "--version"})};
        EXPECT_EQ(started.exit_code(), 0);
        const std::string out = started.out();
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(out.substr(0, out.find('\n')), name + " " + version);
    }
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::set<std::string> options_in(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> options;
    for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match)
        options.insert((*match)[1]);
    return options;
}

// The options a manual page describes: the tags of its OPTIONS section.
std::set<std::string> manual_options(const std::string& page)
{
    std::string text = file_text(FIXWATCH_SOURCE_DIR "/packaging/man/" + page + ".1");
    text = std::regex_replace(text, std::regex("\\\\-"), "-");
    const std::string::size_type start = text.find("\n.SH OPTIONS\n");
    const std::string::size_type end = text.find("\n.SH ", start + 1);
    return options_in(text.substr(start, end - start),
                      std::regex("\n\\.TP\n\\.BI? (--[a-z-]+)"));
}

// The option names, not the words around them: what --help lists, what the
// manual page describes and what the README mentions are the same.
TEST(CommandLine, HelpManualPageAndReadmeNameTheSameOptions)
{
    std::set<std::string> every_option;
    for (const char* program : {FIXWATCH_EXE, FIXWATCH_SIM, FIXWATCH_SNAPSHOT}) {
        started_program started{child_command({program, "--help"})};
        ASSERT_EQ(started.exit_code(), 0);
        const std::set<std::string> listed =
            options_in(started.out(), std::regex("\n {2,}(--[a-z-]+)"));
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(listed, manual_options(name)) << name;
        every_option.insert(listed.begin(), listed.end());
    }
    // The README's options of other tools are those on cmake's lines and
    // those written with "=".
    std::set<std::string> in_readme;
    std::istringstream readme(file_text(FIXWATCH_SOURCE_DIR "/README.md"));
    std::string line;
    while (std::getline(readme, line)) {
        if (line.find("cmake") != std::string::npos)
            continue;
        const std::set<std::string> found = options_in(line, std::regex("(--[a-z][a-z-]*[a-z])(?![a-z=-])"));
        in_readme.insert(found.begin(), found.end());
    }
    EXPECT_EQ(in_readme, every_option);
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    std::string::size_type from = 0, end;
    while ((end = text.find('\n', from)) != std::string::npos) {
        if (text.compare(from, start.size(), start) == 0)
            lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// What Fixwatch says on standard error while it reads the sentences waiting
// on the receiver's line, with FIXWATCH_COM5 set as given.
std::vector<std::string> said_while_reading(pty_receiver& receiver, const std::string& com5,
                                            const std::vector<std::string>& options)
{
    virtual_display display;
    std::vector<std::string> command = {FIXWATCH_EXE};
    command.insert(command.end(), options.begin(), options.end());
    started_program fixwatch{child_command(command).set("FIXWATCH_COM5", com5)};
    // The sentences reach the line a moment after they are written, so the
    // line counts as read only once the program has opened it.
    EXPECT_TRUE(
        eventually([&] { return fixwatch.err().find(": opened") != std::string::npos; }, 60s));
    EXPECT_TRUE(eventually([&] { return receiver.pending() == 0; }, 60s));
    fixwatch.stop();
    return lines_starting(fixwatch.err(), "fixwatch: ");
}

// Five frames, each opening the port anew and taking one waiting sentence:
// the device is named by its path, which says where it came from, and its
// opening said once.
TEST(ProgramReport, FixwatchNamesItsDeviceOnceAndSaysItOpenedOnce)
{
    pty_receiver receiver;
    for (int frame = 0; frame < 5; ++frame)
        receiver.send_line(fed_sentence);
    EXPECT_EQ(said_while_reading(receiver, receiver.path(), {}),
              (std::vector<std::string>{
                  "fixwatch: " + receiver.path() + " (from FIXWATCH_COM5): opened",
              }));
}

// fixwatch-snapshot reads no port that a user chose: its pseudo-terminal is
// its own, and without a receiver it reads none. It says nothing of ports.
TEST(ProgramReport, SnapshotSaysNothingAboutAPort)
{
    char folder[] = "/tmp/fixwatch-snapshot-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string picture = std::string(folder) + "/dashboard.png";
    for (const std::string& argument : {std::string("--no-receiver"), fed_sentence}) {
        started_program snapshot{child_command({FIXWATCH_SNAPSHOT, "--out", picture, argument})};
        EXPECT_EQ(snapshot.exit_code(), 0) << argument;
        EXPECT_EQ(snapshot.err(), "") << argument;
        EXPECT_TRUE(std::filesystem::remove(picture)) << argument;
    }
    std::filesystem::remove(folder);
}

// A port named on the command line is read as it stands, whatever the
// environment says.
TEST(ProgramReport, FixwatchReadsThePortNamedOnTheCommandLine)
{
    pty_receiver receiver;
    receiver.send_line(fed_sentence);
    EXPECT_EQ(said_while_reading(receiver, "/dev/null/fixwatch-not-this-one",
                                 {"--port", receiver.path(), "--baud", "4800"}),
              (std::vector<std::string>{"fixwatch: " + receiver.path() + ": opened"}));
}

// A TCP server that refuses, then comes and sends fixes, then goes: the
// program goes on through all of it and says each change once.
TEST(ProgramReport, FixwatchSaysEachChangeOfANetworkSourceOnceAndGoesOn)
{
    virtual_display display;
    auto refusing = std::make_unique<refusing_port>();
    const int port = refusing->port();
    const std::string name = "tcp://" + refusing->address();
    started_program fixwatch{child_command({FIXWATCH_EXE, "--port", name})};
    const auto said = [&](const std::string& state) {
        return eventually(
            [&] { return fixwatch.err().find(name + ": " + state) != std::string::npos; }, 60s);
    };
    ASSERT_TRUE(said("cannot connect: refused"));

    refusing.reset();
    auto server = std::make_unique<loopback_server>(
        [](int client) {
            while (send_all(client, fed_sentence + "\r\n"))
                std::this_thread::sleep_for(50ms);
        },
        port);
    ASSERT_TRUE(said("connected"));
    server.reset();
    ASSERT_TRUE(said("lost: the server closed the connection"));
    // The next try after the loss finds the port closed.
    const auto refused_again = [&] {
        return lines_starting(fixwatch.err(), "fixwatch: ").size() == 4;
    };
    EXPECT_TRUE(eventually(refused_again, 60s));
    EXPECT_TRUE(fixwatch.running());
    fixwatch.stop();
    EXPECT_EQ(lines_starting(fixwatch.err(), "fixwatch: "),
              (std::vector<std::string>{
                  "fixwatch: " + name + ": cannot connect: refused",
                  "fixwatch: " + name + ": connected",
                  "fixwatch: " + name + ": lost: the server closed the connection",
                  "fixwatch: " + name + ": cannot connect: refused",
              }));
}

// What Fixwatch puts on the tty it reads, it takes back on every way out,
// also when a signal ends it in the middle of an update: the exclusive mode
// would otherwise stay for as long as another process keeps the tty open,
// and keep every other user out.
TEST(ProgramReport, ExclusiveModeIsTakenBackWhenASignalEndsIt)
{
    virtual_display display;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        pty_receiver silent_receiver;
        started_program fixwatch{child_command({FIXWATCH_EXE, "--port", silent_receiver.path()})};
        ASSERT_TRUE(eventually([&] { return silent_receiver.in_exclusive_mode(); }, 60s))
            << fixwatch.err();
        fixwatch.signal(signal_number);
        EXPECT_EQ(fixwatch.exit_code(), 128 + signal_number) << signal_number;
        EXPECT_FALSE(silent_receiver.in_exclusive_mode()) << signal_number;
    }
}

// A tty that another program reads too (the GPS daemon on a
// pseudo-terminal, say) is read when named, and said to be shared: each
// reader gets only part of the sentences.
TEST(ProgramReport, SharedTtyNamedOnTheCommandLineIsReadAndSaidShared)
{
    pty_receiver receiver;
    started_program other_reader{child_command({"/bin/sh", "-c", "exec sleep 60 <" + receiver.path()})};
    ASSERT_TRUE(eventually([&] { return other_reader.running(); }, 5s));
    std::this_thread::sleep_for(200ms);
    receiver.send_line(fed_sentence);
    const std::vector<std::string> said =
        said_while_reading(receiver, "/dev/null/fixwatch-not-this-one", {"--port", receiver.path()});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("fixwatch: " + receiver.path() + ": opened, but also open in sleep (pid ",
                            0),
              0u)
        << said[0];
}

}  // namespace
