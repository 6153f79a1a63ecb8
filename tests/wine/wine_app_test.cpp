// The Windows program under Wine on a private X server: the receiver is a
// pseudo-terminal on the host mapped to the prefix's COM5, and the program is
// driven the way a user would drive it, with the mouse and keys through
// xdotool and the close box through the window manager's close request.
// The program is the build's fixwatch.exe, or an installed one started as its
// Start-menu shortcut starts it when FIXWATCH_SHORTCUT names the shortcut.
//
// Wine leaves the caption bar and the frame to a window manager, and there is
// none on the test's X server: the X window shows the menu bar and the client
// area only, and the caption and close box cannot be clicked here.
#include "gui.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "display_suite.h"
#include "licence.h"
#include "loopback_server.h"
#include "pty_receiver.h"
#include "reference_frame.h"
#include "screen_png.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "virtual_display.h"
#include "wine_program.h"

namespace {

using namespace std::chrono_literals;

const char main_title[] = "Fixwatch";
const char about_title[] = "About Fixwatch";

// Menu titles on Wine's menu bar, from the window's top-left corner.
constexpr int file_title_x = 14;
constexpr int help_title_x = 157;
constexpr int menu_title_y = 9;

// What a Windows shortcut (.lnk) starts: the program's path and the working
// folder, both as Windows paths.
struct shortcut {
    std::string target;
    std::string folder;
};

// Reads the shell link layout: a 76-byte header whose flags say which parts
// follow, the item id list, the link info holding the target's local path,
// then counted strings (UTF-16 in a Unicode link) of which the working
// folder is one.
shortcut read_shortcut(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
    auto u16 = [&](std::size_t at) { return bytes.at(at) | bytes.at(at + 1) << 8; };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::size_t>(u16(at) | u16(at + 2) << 16);
    };
    enum : std::size_t {
        has_id_list = 0x1,
        has_link_info = 0x2,
        has_name = 0x4,
        has_relative_path = 0x8,
        has_working_dir = 0x10,
        is_unicode = 0x80
    };
    const std::size_t flags = u32(20);
    std::size_t at = 76;
    if (flags & has_id_list)
        at += 2 + u16(at);
    shortcut link;
    if (flags & has_link_info) {
        link.target = reinterpret_cast<const char*>(&bytes.at(at + u32(at + 16)));
        at += u32(at);
    }
    const std::size_t char_size = (flags & is_unicode) ? 2 : 1;
    // Wine counts a string's terminating zero in; the layout does not.
    auto next_string = [&] {
        std::string text;
        const std::size_t count = u16(at);
        for (std::size_t i = 0; i < count && bytes.at(at + 2 + i * char_size) != 0; ++i)
            text += static_cast<char>(bytes.at(at + 2 + i * char_size));
        at += 2 + count * char_size;
        return text;
    };
    for (std::size_t part : {has_name, has_relative_path})
        if (flags & part)
            next_string();
    if (flags & has_working_dir)
        link.folder = next_string();
    return link;
}

// The Unix path of a path on the prefix's drive C:.
std::string unix_path(const std::string& windows_path)
{
    std::string path = std::string(std::getenv("WINEPREFIX")) + "/drive_c" + windows_path.substr(2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The text of the message box with the title given, as message_box_text.exe
// reads it from the box in the prefix; empty when there is none.
std::string message_box_text(const std::string& title)
{
    return output_of_windows_program(MESSAGE_BOX_TEXT_EXE, title);
}

class WineApplication : public display_suite {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("WINEPREFIX"), nullptr);
        char name[] = "/tmp/fixwatch-wine-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override
    {
        program_.reset();
        std::filesystem::remove_all(directory_);
    }

    // Starts the program and returns its window once it is on screen. The
    // build's program runs in a directory of its own with the icon file
    // beside it; an installed one as its Start-menu shortcut (the Unix path
    // in FIXWATCH_SHORTCUT) says: that program in that working folder.
    window_box start(const std::vector<std::string>& arguments = {})
    {
        if (const char* installed = std::getenv("FIXWATCH_SHORTCUT")) {
            const shortcut link = read_shortcut(installed);
            EXPECT_EQ(link.target, "C:\\Program Files\\Fixwatch\\fixwatch.exe");
            EXPECT_EQ(link.folder, "C:\\Program Files\\Fixwatch");
            program_ = std::make_unique<wine_program>(link.target, unix_path(link.folder));
        } else {
            std::filesystem::copy_file(FIXWATCH_ICON, directory_ + "/tern.ico",
                                       std::filesystem::copy_options::overwrite_existing);
            program_ = std::make_unique<wine_program>(FIXWATCH_WINDOWS_EXE, directory_, arguments);
        }
        window_box window = {};
        EXPECT_TRUE(display_->wait_for_window(main_title, window, 60s));
        return window;
    }

    window_box client_area(const window_box& window) { return dashboard_area(*display_, window); }

    // Opens a menu by its title and clicks the one item of its drop-down.
    void choose_only_item(const window_box& window, int title_x)
    {
        click_at(window.x + title_x, window.y + menu_title_y);
        window_box drop_down = {};
        ASSERT_TRUE(display_->wait_for_drop_down(window.y + 1, drop_down, 10s));
        click_at(drop_down.x + drop_down.width / 2, drop_down.y + drop_down.height / 2);
    }

    int exit_code() { return program_->exit_code(30s); }

    // Whether the client area shows the frame drawn off-screen from the
    // sentence, within the time given.
    bool shows(const window_box& area, const std::string& sentence, std::chrono::seconds limit)
    {
        const std::vector<unsigned char> reference =
            reference_frame(sentence, area.width, area.height);
        double differing = 1;
        const bool shown = eventually(
            [&] {
                const screen_region shot = display_->grab(area.x, area.y, area.width, area.height);
                differing = mismatch(shot, reference);
                return differing < 0.01;
            },
            limit);
        if (!shown)
            ADD_FAILURE() << "pixels differing from the off-screen frame: " << differing;
        return shown;
    }

    sentence_feeder feeder_{worked_example};
    com_port_link com5_{5, feeder_.path()};
    std::string directory_;
    std::unique_ptr<wine_program> program_;
};

TEST_F(WineApplication, ShowsTheFedFixUnderItsMenuBarAndEscapeQuits)
{
    const window_box window = start();
    EXPECT_EQ(display_->title_of(window.id), main_title);
    EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{32, 32}));
    // The X window is the Win32 window less the frame and caption that a
    // window manager would draw: the 1000 by 500 window at 20, 20 with equal
    // borders left, right and below, grown by the status bar.
    const int border = window.x - 20;
    EXPECT_GT(border, 0);
    EXPECT_EQ(window.width + 2 * border, 1000);
    const int status_bar = window.y - 20 + window.height + border - 500;
    EXPECT_GT(status_bar, 10);
    EXPECT_LT(status_bar, 40);

    const window_box area = client_area(window);
    ASSERT_GT(area.width, 900);
    ASSERT_GT(area.height, 400);
    // The menu bar takes the top of the window, above the dashboard, and the
    // status bar its bottom.
    EXPECT_GT(area.y, window.y);
    EXPECT_EQ(area.y + area.height + status_bar, window.y + window.height);

    shows(area, worked_example, 30s);
    save_png(display_->grab(window.x, window.y, window.width, window.height), WINE_SCREENSHOT);

    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// Started in a folder without the icon file, the program finds the one
// beside fixwatch.exe, as the zip and the installer lay them out.
TEST_F(WineApplication, FindsItsIconBesideItself)
{
    program_ = std::make_unique<wine_program>(FIXWATCH_WINDOWS_EXE, directory_);
    window_box window = {};
    ASSERT_TRUE(display_->wait_for_window(main_title, window, 60s));
    EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{32, 32}));
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(WineApplication, FileExitQuits)
{
    const window_box window = start();
    choose_only_item(window, file_title_x);
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(WineApplication, CloseRequestQuits)
{
    const window_box window = start();
    ASSERT_TRUE(eventually([&] { return feeder_.sent() > 2; }, 30s));
    display_->request_close(window.id);
    EXPECT_EQ(exit_code(), 0);
}

// The receiver is read on a thread of its own: the box holds the window's
// loop, not the reading.
TEST_F(WineApplication, HelpAboutShowsTheBoxAndTheReceiverIsStillRead)
{
    const window_box window = start();
    ASSERT_TRUE(eventually([&] { return feeder_.sent() > 2; }, 30s));
    choose_only_item(window, help_title_x);
    window_box about = {};
    ASSERT_TRUE(display_->wait_for_window(about_title, about, 10s));

    const int sent = feeder_.sent();
    EXPECT_TRUE(eventually([&] { return feeder_.sent() > sent + 1; }, 15s));

    press_key(about.id, "Return");
    ASSERT_TRUE(eventually([&] { return display_->window_gone(about_title); }, 10s));
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// A port that opens and says nothing holds an update for 25 s; the window
// answers all the same, and Escape ends the program at once. (How soon is
// for bench_answer to measure; the bound here only tells answering from
// waiting out an update.)
TEST_F(WineApplication, EscapeQuitsWhileThePortIsSilent)
{
    pty_receiver silent_receiver;
    com_port_link com8(8, silent_receiver.path());
    const window_box window = start({"--port", "COM8"});
    std::this_thread::sleep_for(3s);
    press_key(window.id, "Escape");
    EXPECT_EQ(program_->exit_code(5s), 0);
}

// The choice a Receiver menu test makes is kept in the prefix's registry,
// where the tests after it would read it: it is forgotten before and after,
// however the test ends.
class receiver_choice_forgotten {
public:
    receiver_choice_forgotten() { forget(); }
    ~receiver_choice_forgotten() { forget(); }
    receiver_choice_forgotten(const receiver_choice_forgotten&) = delete;
    receiver_choice_forgotten& operator=(const receiver_choice_forgotten&) = delete;

private:
    static void forget()
    {
        child_process(child_command({wine, "reg", "delete", "HKCU\\Software\\Fixwatch", "/f"})
                          .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                          .redirect(STDERR_FILENO, "/dev/null", O_WRONLY))
            .wait();
    }
};

// The Receiver menu driven by its keys: Alt+R, then O for "Other source…",
// a name the dialog refuses and stays open for, then a TCP server's address,
// whose fix is then shown.
TEST_F(WineApplication, ReceiverMenuOtherSourceReadsATcpServer)
{
    const receiver_choice_forgotten forgotten;
    std::atomic<bool> done{false};
    loopback_server server([&](int client) {
        while (!done && send_all(client, south_west + "\r\n"))
            std::this_thread::sleep_for(50ms);
    });
    const window_box window = start();
    EXPECT_TRUE(shows(client_area(window), worked_example, 60s)) << "COM5 first";

    press_key(window.id, "alt+r");
    std::this_thread::sleep_for(500ms);
    xdotool("key o");
    window_box dialog = {};
    ASSERT_TRUE(display_->wait_for_window("Other source", dialog, 30s));
    const std::string in_dialog = "windowfocus --sync " + std::to_string(dialog.id) + " ";
    xdotool(in_dialog + "type udp://:99999");
    xdotool(in_dialog + "key Return");
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(display_->window_gone("Other source")) << "a port out of range is refused";
    xdotool(in_dialog + "type tcp://" + server.address());
    xdotool(in_dialog + "key Return");
    EXPECT_TRUE(eventually([&] { return display_->window_gone("Other source"); }, 30s));
    EXPECT_TRUE(shows(client_area(window), south_west, 60s));

    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
    done = true;
}

// --port names the port read, at 4800 while sentences come, or at the speed
// --baud gives; COM5's sentence stays on its line, untaken.
TEST_F(WineApplication, PortOptionReadsTheNamedPortAndLeavesCom5Alone)
{
    struct port_case {
        std::vector<std::string> arguments;
        speed_t speed;
    };
    const port_case cases[] = {
        {{"--port", "COM7"}, B4800},
        {{"--port", "\\\\.\\COM7", "--baud", "9600"}, B9600},
    };
    for (const port_case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        sentence_feeder com7(south_west);
        com_port_link com7_link(7, com7.path());
        const window_box window = start(c.arguments);
        shows(client_area(window), south_west, 30s);
        EXPECT_EQ(com7.speed(), c.speed);
        EXPECT_EQ(feeder_.taken(), 0);
        EXPECT_GT(feeder_.pending(), 0);
        press_key(window.id, "Escape");
        EXPECT_EQ(exit_code(), 0);
    }
}

// Without a console, --help, --version and a wrong command line answer in a
// message box; the program ends when it is closed. The usage's words are the
// command-line tests' to check: here its first line stands for it. A
// refusal is the reason and where to look, no more.
TEST_F(WineApplication, CommandLineAnswersInAMessageBox)
{
    const std::string usage = "usage: fixwatch [--port NAME] [--baud N]\n";
    const std::string version = std::string("fixwatch " FIXWATCH_VERSION "\n") + licence_notice;
    const std::string try_help = "\nTry 'fixwatch --help'.";
    struct answer_case {
        std::vector<std::string> arguments;
        std::string text_start;
        int exit_code;
    };
    const answer_case cases[] = {
        {{"--help"}, usage, 0},
        {{"--version"}, version, 0},
        {{"--port", "COM3", "--version", "--help"}, version, 0},
        {{"--baud", "1200"},
         "unsupported speed \"1200\" (4800, 9600, 19200, 38400, 57600, 115200 or 230400)" +
             try_help,
         2},
        {{"--port", "COM3", "--port", "COM4"}, "--port is given more than once" + try_help, 2},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        program_ = std::make_unique<wine_program>(FIXWATCH_WINDOWS_EXE, directory_, c.arguments);
        window_box box = {};
        ASSERT_TRUE(display_->wait_for_window(main_title, box, 60s));
        const std::string text = message_box_text(main_title);
        if (c.exit_code == 0)
            EXPECT_EQ(text.substr(0, c.text_start.size()), c.text_start) << text;
        else
            EXPECT_EQ(text, c.text_start);
        press_key(box.id, "Return");
        EXPECT_EQ(exit_code(), c.exit_code);
    }
}

}  // namespace
