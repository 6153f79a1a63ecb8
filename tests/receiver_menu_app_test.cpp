// The Receiver menu end to end: the real program on a private X server, two
// pseudo-terminals standing in for two USB receivers, a TCP server for a
// network source, and a settings folder of the test's own. The program runs
// in a mount namespace of its own, where /dev is a tree the test makes: its
// serial/by-id links point to the pseudo-terminals, so the program lists
// them as a USB receiver's ports are listed, and the machine's /dev is left
// alone. Keys are pressed as a user would press them.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "display_suite.h"
#include "loopback_server.h"
#include "reference_frame.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char main_title[] = "Fixwatch";
const char dialog_title[] = "Other source";
constexpr int screen_width = 1000;
constexpr int screen_height = 500;

// Three receivers far apart, so that each shows a frame of its own.
const std::string first_fix =
    checked("GPRMC,123519.000,A,4916.000,N,12311.000,W,022.4,084.4,230394,003.1,W");
const std::string second_fix =
    checked("GPRMC,081836.000,A,3751.650,S,14507.360,E,000.0,360.0,130998,011.3,E");
const std::string network_fix =
    checked("GPRMC,225446.000,A,4807.038,N,01131.000,E,005.5,054.7,191194,020.3,E");

const char first_link[] = "usb-Fixwatch_Test_Receiver_One-if00";
const char second_link[] = "usb-Fixwatch_Test_Receiver_Two-if00";

// Makes the test's tree the program's /dev, with the few real devices a
// program needs bound into it, and starts the program: "$1" is the tree,
// the rest the program's command line.
const char private_dev_script[] =
    "set -e\n"
    "tree=\"$1\"; shift\n"
    "for device in null zero full random urandom tty ptmx; do\n"
    "  : > \"$tree/$device\"; mount --bind \"/dev/$device\" \"$tree/$device\"\n"
    "done\n"
    "mkdir -p \"$tree/pts\" \"$tree/shm\"\n"
    "mount --rbind /dev/pts \"$tree/pts\"\n"
    "mount --bind /dev/shm \"$tree/shm\"\n"
    "mount --rbind \"$tree\" /dev\n"
    "exec \"$@\"\n";

std::string file_text(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int count_of(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

void keys(const std::string& names)
{
    std::istringstream each(names);
    for (std::string name; each >> name;) {
        xdotool("key " + name);
        // A menu takes each key before the next one comes.
        std::this_thread::sleep_for(150ms);
    }
}

// "Down" n times: the nth item of a menu just opened.
std::string downs(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "Down ";
    return text;
}

class ReceiverMenuApp : public display_suite {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "a mount namespace of the program's own needs root";
        char name[] = "/tmp/fixwatch-receiver-menu-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
        fs::create_directories(by_id());
        fs::create_directories(config() / "fixwatch");
        fs::create_symlink(first_.path(), by_id() / first_link);
        fs::create_symlink(second_.path(), by_id() / second_link);
    }
    void TearDown() override
    {
        program_ = child_process();
        if (!directory_.empty())
            fs::remove_all(directory_);
    }

    fs::path by_id() const { return fs::path(directory_) / "dev/serial/by-id"; }
    fs::path config() const { return fs::path(directory_) / "config"; }
    fs::path settings_file() const { return config() / "fixwatch/fixwatch.conf"; }
    fs::path errors() const { return fs::path(directory_) / "stderr.txt"; }

    // Starts the program, nothing named on its command line unless given,
    // and returns its window once it is on screen.
    window_box start(const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> command = {"unshare",
                                            "--mount",
                                            "--propagation",
                                            "private",
                                            "sh",
                                            "-c",
                                            private_dev_script,
                                            "fixwatch-in-namespace",
                                            directory_ + "/dev",
                                            FIXWATCH_EXE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        program_ = child_process(
            child_command(command)
                .set("XDG_CONFIG_HOME", config().string())
                .unset("FIXWATCH_COM5")
                .in_directory(directory_)
                .redirect(STDERR_FILENO, errors().string(), O_WRONLY | O_CREAT | O_TRUNC));
        window_box window = {};
        EXPECT_TRUE(display_->wait_for_window(main_title, window, 30s)) << file_text(errors());
        return window;
    }

    window_box drawing_area(const window_box& window)
    {
        window_box area = {};
        EXPECT_TRUE(display_->wait_for_child(window, screen_width, screen_height, area, 30s));
        return area;
    }

    // Whether the drawing area comes to show the frame of `sentence`, and
    // not that of another of the test's receivers.
    testing::AssertionResult comes_to_show(const window_box& window, const std::string& sentence)
    {
        const window_box area = drawing_area(window);
        const std::vector<unsigned char> wanted =
            reference_frame(sentence, screen_width, screen_height);
        std::vector<std::vector<unsigned char>> others;
        for (const std::string& other : {first_fix, second_fix, network_fix})
            if (other != sentence)
                others.push_back(reference_frame(other, screen_width, screen_height));
        double off = 1;
        const bool shown = eventually(
            [&] {
                const screen_region shot = display_->grab(area.x, area.y, area.width, area.height);
                off = mismatch(shot, wanted);
                for (const auto& other : others)
                    if (mismatch(shot, other) <= off)
                        return false;
                return off < 0.01;
            },
            30s);
        if (shown)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "frame mismatch " << off << "; said: " << file_text(errors());
    }

    // Opens the Receiver menu with its mnemonic.
    void open_receiver_menu(const window_box& window)
    {
        xdotool("key --window " + std::to_string(window.id) + " alt+r");
        window_box drop_down = {};
        ASSERT_TRUE(display_->wait_for_drop_down(drawing_area(window).y - 2, drop_down, 10s));
    }

    void quit(const window_box& window)
    {
        xdotool("key --window " + std::to_string(window.id) + " Escape");
        const std::optional<int> status = program_.wait_for(20s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(exit_code_of(*status), 0);
    }

    sentence_feeder first_{first_fix};
    sentence_feeder second_{second_fix};
    std::string directory_;
    child_process program_;
};

// Menu items in order: Automatic, the two receivers' ports, Other source…,
// Speed.
const int second_port_item = 3;
const int other_source_item = 4;

TEST_F(ReceiverMenuApp, SecondPortChosenByKeyboardIsReadAndReadAgainAfterARestart)
{
    window_box window = start();
    EXPECT_TRUE(comes_to_show(window, first_fix)) << "Automatic finds the first receiver";

    open_receiver_menu(window);
    keys(downs(second_port_item) + "Return");
    EXPECT_TRUE(comes_to_show(window, second_fix));
    const std::string kept = file_text(settings_file());
    EXPECT_NE(kept.find("port=/dev/serial/by-id/" + std::string(second_link) + "\n"),
              std::string::npos)
        << kept;
    quit(window);

    window = start();
    EXPECT_TRUE(comes_to_show(window, second_fix)) << "the port chosen is read after a restart";
    quit(window);
}

TEST_F(ReceiverMenuApp, OtherSourceSaysWhatIsWrongAndReadsATcpServer)
{
    std::atomic<bool> done{false};
    loopback_server server([&](int client) {
        while (!done && send_all(client, network_fix + "\r\n"))
            std::this_thread::sleep_for(50ms);
    });
    const window_box window = start();
    EXPECT_TRUE(comes_to_show(window, first_fix));

    open_receiver_menu(window);
    keys(downs(other_source_item) + "Return");
    window_box dialog = {};
    ASSERT_TRUE(display_->wait_for_window(dialog_title, dialog, 10s));
    const std::string to_dialog = "--window " + std::to_string(dialog.id) + " ";
    xdotool("type " + to_dialog + "tcp://nowhere");
    xdotool("key " + to_dialog + "Return");
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(display_->window_gone(dialog_title)) << "a name without a port is refused";

    xdotool("type " + to_dialog + "tcp://" + server.address());
    xdotool("key " + to_dialog + "Return");
    EXPECT_TRUE(eventually([&] { return display_->window_gone(dialog_title); }, 10s));
    EXPECT_TRUE(comes_to_show(window, network_fix));
    const std::string kept = file_text(settings_file());
    EXPECT_NE(kept.find("recent=tcp://" + server.address() + "\n"), std::string::npos) << kept;
    quit(window);
    done = true;
}

// What the settings file holds, what is said once of it, and the receiver
// read then.
struct kept_case {
    const char* what;
    std::string file;
    std::string said;
    const std::string* fix;
};

TEST_F(ReceiverMenuApp, DamagedOrStaleSettingsAreSaidOnceAndPassedOver)
{
    const kept_case cases[] = {
        {"damaged line, the rest taken",
         "baud=12345\nport=/dev/serial/by-id/" + std::string(second_link) + "\n", "12345",
         &second_fix},
        {"not text at all", std::string("port=\xff\xfe\x01\n", 9), "fixwatch.conf", &first_fix},
        {"port gone", "port=/dev/serial/by-id/usb-Gone-if00\n",
         "the port chosen last, /dev/serial/by-id/usb-Gone-if00, is not there", &first_fix},
    };
    for (const kept_case& c : cases) {
        std::ofstream(settings_file(), std::ios::binary) << c.file;
        const window_box window = start();
        EXPECT_TRUE(comes_to_show(window, *c.fix)) << c.what;
        quit(window);
        const std::string said = file_text(errors());
        EXPECT_EQ(count_of(said, c.said), 1) << c.what << ": " << said;
    }
}

}  // namespace
