// The programs as a user starts them: the arguments they answer and refuse,
// and what Fixwatch says on standard error about its port while it runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_server.h"
#include "pty_receiver.h"
#include "sentences.h"
#include "started_program.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

const std::string fed_sentence = worked_example;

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
    const command_case cases[] = {
        {{FIXWATCH_EXE, "--help"}, 0, usage},
        {{FIXWATCH_EXE, "--version"}, 0, "fixwatch " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_EXE, "--verbose"}, 2, "fixwatch: unexpected argument \"--verbose\"\n" + usage},
        {{FIXWATCH_EXE, "COM5"}, 2, "fixwatch: unexpected argument \"COM5\"\n" + usage},
        {{FIXWATCH_EXE, "--help", "--version"},
         2,
         "fixwatch: unexpected argument \"--help\"\n" + usage},
        {{FIXWATCH_EXE, "--baud", "4801"}, 2, "fixwatch: unsupported speed \"4801\"\n" + usage},
        {{FIXWATCH_EXE, "--port"}, 2, "fixwatch: --port needs a value\n" + usage},
        {{FIXWATCH_SIM, "--help"}, 0, "usage: fixwatch-sim "},
        {{FIXWATCH_SIM, "--version"}, 0, "fixwatch-sim " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_SIM, "--speed"}, 2, "usage: fixwatch-sim "},
        {{FIXWATCH_SNAPSHOT, "--help"}, 0, "usage: fixwatch-snapshot "},
        {{FIXWATCH_SNAPSHOT, "--version"}, 0, "fixwatch-snapshot " FIXWATCH_VERSION "\n" + licence},
        {{FIXWATCH_SNAPSHOT, "--size", "10"}, 2, "usage: fixwatch-snapshot "},
    };
    // Without a display: an answer must come before any window is tried.
    unsetenv("DISPLAY");
    for (const command_case& c : cases) {
        started_program program(c.command);
        const std::string what = c.command[0] + " " + c.command[1];
        EXPECT_EQ(program.exit_code(), c.exit_code) << what;
        const std::string answer = c.exit_code == 0 ? program.out() : program.err();
        const std::string other = c.exit_code == 0 ? program.err() : program.out();
        EXPECT_EQ(answer.compare(0, c.answer.size(), c.answer), 0) << what << ": " << answer;
        EXPECT_EQ(other, "") << what;
    }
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
    setenv("FIXWATCH_COM5", com5.c_str(), 1);
    started_program fixwatch(command);
    unsetenv("FIXWATCH_COM5");
    // The sentences reach the line a moment after they are written, so the
    // line counts as read only once the program has opened it.
    EXPECT_TRUE(
        eventually([&] { return fixwatch.err().find(": opened") != std::string::npos; }, 60s));
    EXPECT_TRUE(eventually([&] { return receiver.pending() == 0; }, 60s));
    fixwatch.stop();
    return lines_starting(fixwatch.err(), "fixwatch: ");
}

// Five frames, each opening the port anew and taking one waiting sentence:
// the device is named once and its opening said once.
TEST(ProgramReport, FixwatchNamesItsDeviceByOneNameAndSaysItOpenedOnce)
{
    pty_receiver receiver;
    for (int frame = 0; frame < 5; ++frame)
        receiver.send_line(fed_sentence);
    EXPECT_EQ(said_while_reading(receiver, receiver.path(), {}),
              (std::vector<std::string>{
                  "fixwatch: " + receiver.path() + " (from FIXWATCH_COM5): opened",
              }));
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
    started_program fixwatch({FIXWATCH_EXE, "--port", name});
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

// Whether the tty is in exclusive mode, as a reader holding it puts it.
bool in_exclusive_mode(const std::string& tty)
{
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int exclusive = 0;
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    return exclusive != 0;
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
        started_program fixwatch({FIXWATCH_EXE, "--port", silent_receiver.path()});
        ASSERT_TRUE(eventually([&] { return in_exclusive_mode(silent_receiver.path()); }, 60s))
            << fixwatch.err();
        fixwatch.signal(signal_number);
        EXPECT_EQ(fixwatch.exit_code(), 128 + signal_number) << signal_number;
        EXPECT_FALSE(in_exclusive_mode(silent_receiver.path())) << signal_number;
    }
}

// A tty that another program reads too (the GPS daemon on a
// pseudo-terminal, say) is read when named, and said to be shared: each
// reader gets only part of the sentences.
TEST(ProgramReport, SharedTtyNamedOnTheCommandLineIsReadAndSaidShared)
{
    pty_receiver receiver;
    started_program other_reader({"/bin/sh", "-c", "exec sleep 60 <" + receiver.path()});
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
