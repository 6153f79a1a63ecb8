// The Windows program under Wine on a private X server: the receiver is a
// pseudo-terminal on the host mapped to the prefix's COM5, and the program is
// driven the way a user would drive it, with the mouse and keys through
// xdotool and the close box through the window manager's close request.
// The program is the build's fixwatch.exe, or an installed one started as its
// Start-menu shortcut starts it when FIXWATCH_SHORTCUT names the shortcut.
#include "gui.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "licence.h"
#include "loopback_server.h"
#include "pty_receiver.h"
#include "screen_png.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "wine_app.h"

namespace {

using namespace std::chrono_literals;

const char about_title[] = "About Fixwatch";

class WineApplication : public wine_app_fixture {
protected:
    sentence_feeder feeder_{worked_example};
    com_port_link com5_{5, feeder_.path()};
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
        // The usage in a box is Windows' own: the Receiver menu and the
        // network sources, no paths of another system, and short.
        if (c.text_start == usage) {
            EXPECT_NE(text.find("Receiver menu"), std::string::npos) << text;
            EXPECT_NE(text.find("tcp://"), std::string::npos) << text;
            EXPECT_EQ(text.find("/dev/"), std::string::npos) << text;
            EXPECT_LT(box.height, 500);
        }
        press_key(box.id, "Return");
        EXPECT_EQ(exit_code(), c.exit_code);
    }
}

}  // namespace
