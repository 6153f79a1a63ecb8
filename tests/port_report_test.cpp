// What the serial port tells a user on standard error, seen from a process of
// its own that polls the receiver on "\\.\COM5" frame by frame as the
// dashboard does: which device the name stands for, once, and one line for
// each change of the port's state, never one per frame.
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "gpsfake_process.h"
#include "pty_receiver.h"
#include "sentences.h"
#include "serial_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string fix_sentence = worked_example;
const uid_t nobody = 65534;

// The dashboard's polls in a process of their own (port_poller): one poll
// for each frame the test asks for, with FIXWATCH_COM5 naming `device` (unset
// when empty), as `user` when that is not root, and standard error kept in a
// file for the test to read once the process has ended.
class polling_process {
public:
    explicit polling_process(const std::string& device, uid_t user = 0) : log_(std::tmpfile())
    {
        int commands[2], answers[2];
        if (!log_ || pipe2(commands, O_CLOEXEC) != 0 || pipe2(answers, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot set up the polling process");
        // The poller gives up root for the user itself, after exec.
        std::vector<std::string> arguments = {PORT_POLLER};
        if (user != 0)
            arguments.push_back(std::to_string(user));
        child_command poller(arguments);
        if (device.empty())
            poller.unset("FIXWATCH_COM5");
        else
            poller.set("FIXWATCH_COM5", device);
        process_ = child_process(poller.redirect(STDIN_FILENO, commands[0])
                                     .redirect(STDOUT_FILENO, answers[1])
                                     .redirect(STDERR_FILENO, fileno(log_)));
        close(commands[0]);
        close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    ~polling_process()
    {
        if (process_.pid() > 0)
            lines();
        std::fclose(log_);
    }
    polling_process(const polling_process&) = delete;
    polling_process& operator=(const polling_process&) = delete;

    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            start_frame();
            finish_frame();
        }
    }
    void start_frame()
    {
        if (write(commands_, "f", 1) != 1)
            throw std::runtime_error("the polling process has gone");
    }
    void finish_frame()
    {
        char done;
        if (read(answers_, &done, 1) != 1)
            throw std::runtime_error("the polling process has gone");
    }

    // Ends the process and returns the lines of its standard error.
    std::vector<std::string> lines()
    {
        close(commands_);
        close(answers_);
        process_.wait();
        process_ = child_process();
        std::vector<std::string> lines;
        std::rewind(log_);
        char text[512];
        while (std::fgets(text, sizeof text, log_)) {
            lines.push_back(text);
            lines.back().pop_back();
        }
        return lines;
    }

    // The process has `path` (after links) open and waits for bytes on it.
    bool waits_on(const std::string& path) const { return holds(path) && sleeping(); }

private:
    bool holds(const std::string& path) const
    {
        std::error_code error;
        const fs::path target = fs::canonical(path, error);
        const fs::path fds = "/proc/" + std::to_string(process_.pid()) + "/fd";
        for (const fs::directory_entry& fd : fs::directory_iterator(fds, error))
            if (fs::read_symlink(fd.path(), error) == target)
                return true;
        return false;
    }

    // Once the port is open, the only call of a frame that sleeps is the
    // wait for the receiver's next byte.
    bool sleeping() const
    {
        std::ifstream stat("/proc/" + std::to_string(process_.pid()) + "/stat");
        std::string text;
        std::getline(stat, text);
        const std::string::size_type name_end = text.rfind(')');
        return name_end != std::string::npos && text.compare(name_end, 3, ") S") == 0;
    }

    std::FILE* log_;
    child_process process_;
    int commands_ = -1;
    int answers_ = -1;
};

bool wait_until(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A line as the polling process writes it: its program name first.
std::string said(const std::string& text)
{
    return "port_poller: " + text;
}

// The one name of a device that FIXWATCH_COM5 names, which says so.
std::string from_com5(const std::string& device)
{
    return device + " (from FIXWATCH_COM5)";
}

class scratch_directory {
public:
    scratch_directory()
        : path_(fs::temp_directory_path() / ("fixwatch-report-" + std::to_string(getpid())))
    {
        fs::remove_all(path_);
        fs::create_directory(path_);
    }
    ~scratch_directory() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Points the link `name` at `target`, replacing what it pointed at.
    void link(const std::string& name, const std::string& target) const
    {
        const fs::path link = path_ / name;
        fs::remove(link);
        fs::create_symlink(target, link);
    }

private:
    fs::path path_;
};

struct unusable_device {
    const char* what;
    std::string path;
    const char* state;
};

TEST(PortReport, SaysWhyTheDeviceCannotBeUsedOnce)
{
    const scratch_directory scratch;
    fs::create_directory(scratch / "directory");
    ASSERT_EQ(mkfifo((scratch / "pipe").c_str(), 0600), 0);
    const unusable_device devices[] = {
        {"a missing device", scratch / "missing", "cannot open: no such device"},
        {"a directory", scratch / "directory", "not a serial device (a directory)"},
        {"a named pipe", scratch / "pipe", "not a serial device (a named pipe)"},
        {"a device that is not a terminal", "/dev/null", "not a serial device"},
    };
    for (const unusable_device& device : devices) {
        polling_process poller(device.path);
        poller.frames(3);
        const std::vector<std::string> expected = {
            said(from_com5(device.path) + ": " + device.state)};
        EXPECT_EQ(poller.lines(), expected) << device.what;
    }
}

// COM5 without FIXWATCH_COM5 is the first serial port's device, named by
// its path alone.
TEST(PortReport, DefaultDeviceIsNamedByItsPath)
{
    polling_process poller("");
    poller.frames(2);
    const std::vector<std::string> lines = poller.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Missing here, or a port without hardware behind it.
    EXPECT_EQ(lines[0].rfind(said("/dev/ttyS4: cannot open: no such device"), 0), 0u) << lines[0];
}

// The holder as the report names it: this test process, under the name the
// kernel gives it (under an emulator started by hand, the emulator's).
std::string held_by_this_test()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return "cannot open: held by " + name + " (pid " + std::to_string(getpid()) + ")";
}

TEST(PortReport, PortHeldByAnotherProgramIsNamed)
{
    pty_receiver receiver;
    open_port held(receiver.path());
    ASSERT_TRUE(held->ready);
    polling_process poller(receiver.path());
    poller.frames(2);
    EXPECT_EQ(poller.lines(),
              (std::vector<std::string>{
                  said(from_com5(receiver.path()) + ": " + held_by_this_test())}));
}

// A tty that another program has put in exclusive mode, as the GPS daemon
// does with its receiver's, and left at that (no lock). An ordinary user
// cannot open it, nor look into root's processes to name the holder; root
// can open it, and must leave it alone all the same: not a byte is read.
TEST(PortReport, TtyInExclusiveModeIsLeftAloneByRootAndUsersAlike)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to poll as root and as another user";
    struct {
        uid_t user;
        std::string state;
    } const cases[] = {
        {0, held_by_this_test()},
        {nobody, "cannot open: held by another program"},
    };
    for (const auto& test : cases) {
        pty_receiver receiver;
        ASSERT_EQ(chmod(receiver.path().c_str(), 0666), 0);
        const int holder = open(receiver.path().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
        receiver.send_line(fix_sentence);
        const int waiting = static_cast<int>(fix_sentence.size()) + 2;
        ASSERT_TRUE(wait_until([&] { return receiver.pending() == waiting; }));
        polling_process poller(receiver.path(), test.user);
        poller.frames(2);
        EXPECT_EQ(poller.lines(),
                  (std::vector<std::string>{said(from_com5(receiver.path()) + ": " + test.state)}))
            << test.user;
        EXPECT_EQ(receiver.pending(), waiting) << test.user;
        close(holder);
    }
}

// The GPS daemon on a tty: the report names it and tells how to read the
// receiver beside it. The daemon leaves pseudo-terminals out of exclusive
// mode; the test puts its tty there, as the daemon does with a real one.
TEST(PortReport, TtyHeldByTheGpsDaemonPointsToReadingThroughIt)
{
    gpsfake_process daemon({FIXWATCH_CORPUS_DIR "/receivers/bu353s4.log"});
    const std::vector<std::string> devices = daemon.devices();
    ASSERT_EQ(devices.size(), 1u);
    const int tty = open(devices[0].c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_EQ(ioctl(tty, TIOCEXCL), 0);
    close(tty);
    polling_process poller(devices[0]);
    poller.frames(2);
    const std::vector<std::string> lines = poller.lines();
    ASSERT_EQ(lines.size(), 1u);
    // The harness holds the tty too, as it feeds the daemon through it.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(said(devices[0] + " \\(from FIXWATCH_COM5\\): cannot open: held by "
                                               "gpsfake \\(pid [0-9]+\\), "
                                               "gpsd \\(pid [0-9]+\\); read it through the daemon "
                                               "with --port gpsd://localhost"))))
        << lines[0];
}

// A serial device as Debian makes it: read and write for root and the group
// dialout only.
TEST(PortReport, PermissionDeniedNamesTheGroupToJoin)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to poll as another user";
    pty_receiver receiver;
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    ASSERT_EQ(chown(receiver.path().c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(receiver.path().c_str(), 0660), 0);
    polling_process poller(receiver.path(), nobody);
    poller.frames(2);
    EXPECT_EQ(poller.lines(),
              (std::vector<std::string>{said(from_com5(receiver.path()) +
                                             ": cannot open: permission denied; it belongs to the "
                                             "group dialout: add yourself with 'sudo usermod -aG "
                                             "dialout $USER' and log in again")}));
}

// The receiver behind a link that the test re-points, as a Bluetooth or USB
// device node comes and goes: missing, there, held by another program, lost
// in the middle of a frame, missing, back. Every frame that finds the port
// open has a sentence waiting, so that it ends at once.
TEST(PortReport, OneLinePerChangeOfStateNeverOnePerFrame)
{
    const scratch_directory scratch;
    const std::string link = scratch / "COM5";
    polling_process poller(link);
    poller.frames(3);

    auto receiver = std::make_unique<pty_receiver>();
    scratch.link("COM5", receiver->path());
    for (int frame = 0; frame < 3; ++frame) {
        receiver->send_line(fix_sentence);
        poller.frames(1);
    }
    {
        open_port held(link);
        poller.frames(2);
    }
    receiver->send_line(fix_sentence);
    poller.frames(1);

    poller.start_frame();
    ASSERT_TRUE(wait_until([&] { return poller.waits_on(link); }));
    receiver->hang_up();
    poller.finish_frame();
    poller.frames(2);

    receiver = std::make_unique<pty_receiver>();
    scratch.link("COM5", receiver->path());
    for (int frame = 0; frame < 2; ++frame) {
        receiver->send_line(fix_sentence);
        poller.frames(1);
    }

    EXPECT_EQ(poller.lines(),
              (std::vector<std::string>{
                  said(from_com5(link) + ": cannot open: no such device"),
                  said(from_com5(link) + ": opened"),
                  said(from_com5(link) + ": " + held_by_this_test()),
                  said(from_com5(link) + ": opened"),
                  said(from_com5(link) + ": lost: the line hung up (receiver unplugged, switched off or out "
                              "of reach)"),
                  said(from_com5(link) + ": cannot open: no such device"),
                  said(from_com5(link) + ": opened"),
              }));
}

}  // namespace
