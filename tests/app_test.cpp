// The real program on a private X server, fed by a pseudo-terminal that
// stands in for the receiver on "\\.\COM5", and driven the way a user would
// drive it: keys and mouse clicks through xdotool, the close box through the
// window manager's close request.
#include "gui.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display_suite.h"
#include "gpsfake_process.h"
#include "loopback_server.h"
#include "pty_receiver.h"
#include "reference_frame.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

const std::string fed_sentence =
    checked("GPRMC,123519.000,A,4916.000,N,12311.000,W,022.4,084.4,230394,003.1,W");
const char main_title[] = "Fixwatch";
const char about_title[] = "About Fixwatch";
// /dev/null is no directory, so nothing below it can be opened.
const char missing_port[] = "/dev/null/fixwatch-no-receiver";

constexpr int screen_width = 1000;
constexpr int screen_height = 500;
// Where the dashboard puts the link caption, in screen units.
constexpr int caption_x = 426;
constexpr int caption_y = 429;
constexpr int caption_width = 128;
constexpr int caption_height = 16;
constexpr int marker_size = 32;
// How long the program may take to show its window, its drawing area and
// then the fed fix. A bound on a hang, not a measure: natively each takes
// a second or two; under the emulator a start takes tens of seconds, and
// more on a loaded machine.
constexpr std::chrono::seconds showing_limit{FIXWATCH_SHOWING_SECONDS};

// Menu titles on the bar, from the window's left edge; the bar is one line
// of FLTK's default font.
constexpr int file_title_x = 25;
constexpr int help_title_x = 196;
constexpr int menu_title_y = 12;

box marker_box()
{
    gps_device fix("", "");
    fix.decode_line(fed_sentence);
    fix.derive();
    const marker_corner corner = marker_position(fix.lon_degrees, fix.lon_minutes, fix.lat_degrees,
                                                 fix.lat_minutes, fix.north, fix.west);
    return {static_cast<int>(corner.x), static_cast<int>(corner.y), marker_size, marker_size};
}

// The icon file's 32 by 32 picture as ARGB, top row first: its one entry is
// a 32-bit BMP, rows of BGRA from the bottom up behind a 40-byte header.
std::vector<unsigned long> icon_file_pixels()
{
    std::ifstream file(FIXWATCH_ICON, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
    const std::size_t offset = byte(18) | byte(19) << 8 | byte(20) << 16 | byte(21) << 24;
    std::vector<unsigned long> pixels;
    for (int row = 31; row >= 0; --row) {
        for (int column = 0; column < 32; ++column) {
            const std::size_t at = offset + 40 + static_cast<std::size_t>(row * 32 + column) * 4;
            pixels.push_back(static_cast<unsigned long>(byte(at + 3)) << 24 |
                             static_cast<unsigned long>(byte(at + 2)) << 16 |
                             static_cast<unsigned long>(byte(at + 1)) << 8 | byte(at));
        }
    }
    return pixels;
}

void press_key(Window window, const std::string& key)
{
    xdotool("key --window " + std::to_string(window) + " " + key);
}

class Application : public display_suite {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/fixwatch-app-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override
    {
        program_.reset();
        std::filesystem::remove_all(directory_);
    }

    // Starts the program in a directory of its own, with or without the
    // icon file in it, and returns its window once it is on screen. The
    // receiver is the feeder unless another port is given; the program is
    // the build's, with the icon file beside it, unless another is given.
    window_box start(bool with_icon, const char* port = nullptr,
                     const std::vector<std::string>& arguments = {},
                     const std::string& program = FIXWATCH_EXE)
    {
        if (with_icon)
            std::filesystem::copy_file(FIXWATCH_ICON, directory_ + "/tern.ico");
        program_ = std::make_unique<running_program>(program, directory_,
                                                     port ? port : feeder_.path(), arguments);
        window_box window = {};
        EXPECT_TRUE(display_->wait_for_window(main_title, window, showing_limit));
        return window;
    }

    // The drawing area: the window's child of the dashboard's size, once it
    // is mapped.
    window_box drawing_area(const window_box& window)
    {
        window_box area = {};
        const bool mapped =
            display_->wait_for_child(window, screen_width, screen_height, area, showing_limit);
        EXPECT_TRUE(mapped) << "no " << screen_width << "x" << screen_height << " drawing area";
        return area;
    }

    // Opens a menu by its title and clicks the one item of its drop-down.
    void choose_only_item(const window_box& window, int title_x)
    {
        const int bar_bottom = drawing_area(window).y;
        click_at(window.x + title_x, window.y + menu_title_y);
        window_box drop_down = {};
        ASSERT_TRUE(display_->wait_for_drop_down(bar_bottom - 2, drop_down, 10s));
        click_at(drop_down.x + drop_down.width / 2, drop_down.y + drop_down.height / 2);
    }

    int exit_code() { return program_->exit_code(20s); }
    int exit_code_within(std::chrono::milliseconds limit) { return program_->exit_code(limit); }

    // A copy of the program at `path` in the test's directory, with the icon
    // file at `icon` there unless that is empty; returns the copy's path.
    std::string copy_of_program(const std::string& path, const std::string& icon)
    {
        namespace fs = std::filesystem;
        const fs::path copy = fs::path(directory_) / path;
        fs::create_directories(copy.parent_path());
        fs::copy_file(FIXWATCH_EXE, copy);
        fs::permissions(copy, fs::perms::owner_all);
        if (!icon.empty()) {
            fs::create_directories((fs::path(directory_) / icon).parent_path());
            fs::copy_file(FIXWATCH_ICON, fs::path(directory_) / icon);
        }
        return copy.string();
    }

    // Whether the drawing area comes to show the reference frame: the
    // marker, the link caption and the frame as a whole.
    testing::AssertionResult comes_to_show(const window_box& area,
                                           const std::vector<unsigned char>& reference)
    {
        const box marker = marker_box();
        const box caption = {caption_x, caption_y, caption_width, caption_height};
        double marker_mismatch = 1;
        double caption_mismatch = 1;
        double frame_mismatch = 1;
        const bool shown = eventually(
            [&] {
                const screen_region shot = display_->grab(area.x, area.y, area.width, area.height);
                marker_mismatch = mismatch(shot, reference, marker);
                caption_mismatch = mismatch(shot, reference, caption);
                frame_mismatch = mismatch(shot, reference);
                return marker_mismatch < 0.02 && caption_mismatch < 0.02 && frame_mismatch < 0.01;
            },
            showing_limit);
        if (shown)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "marker " << marker_mismatch << ", caption "
                                           << caption_mismatch << ", frame " << frame_mismatch;
    }

    sentence_feeder feeder_{fed_sentence};
    std::string directory_;
    std::unique_ptr<running_program> program_;
};

TEST_F(Application, ShowsTheFedFixInItsWindowAndEscapeQuits)
{
    const std::vector<unsigned char> reference =
        reference_frame(fed_sentence, screen_width, screen_height);
    const window_box window = start(true);
    EXPECT_EQ(display_->title_of(window.id), main_title);
    EXPECT_EQ(window.x, 20);
    EXPECT_EQ(window.y, 20);
    EXPECT_EQ(window.width, screen_width);
    EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{32, 32}));
    EXPECT_EQ(display_->icon_pixels(window.id), icon_file_pixels());

    const window_box area = drawing_area(window);
    ASSERT_EQ(area.width, screen_width);
    const box marker = marker_box();
    // The marker is drawn in red: a match in its box is a match of the ring.
    int red = 0;
    for (int y = marker.y; y < marker.y + marker.height; ++y) {
        for (int x = marker.x; x < marker.x + marker.width; ++x) {
            const unsigned char* p =
                &reference[(static_cast<std::size_t>(screen_height - 1 - y) * screen_width + x) *
                           3];
            red += p[0] > 160 && p[1] < 80 && p[2] < 80;
        }
    }
    ASSERT_GT(red, 0);

    EXPECT_TRUE(comes_to_show(area, reference));

    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// The fed fix from the network, the source named with --port: through the
// real GPS daemon (gpsfake plays a capture of that sentence), from a TCP
// server and from UDP datagrams.
TEST_F(Application, ShowsTheFixReadFromTheNetwork)
{
    const std::string capture = directory_ + "/fed.log";
    std::ofstream(capture) << fed_sentence << "\r\n" << fed_sentence << "\r\n";
    gpsfake_process daemon({capture});
    std::atomic<bool> done{false};
    loopback_server server([&](int client) {
        while (!done && send_all(client, fed_sentence + "\r\n"))
            std::this_thread::sleep_for(50ms);
    });
    const int udp_port = free_loopback_port(socket_kind::datagram);
    std::thread sender([&] {
        while (!done) {
            send_datagram(udp_port, fed_sentence + "\r\n");
            std::this_thread::sleep_for(50ms);
        }
    });
    const std::vector<unsigned char> reference =
        reference_frame(fed_sentence, screen_width, screen_height);
    for (const std::string& name : {"gpsd://" + daemon.address(), "tcp://" + server.address(),
                                    "udp://127.0.0.1:" + std::to_string(udp_port)}) {
        const window_box window = start(false, missing_port, {"--port", name});
        EXPECT_TRUE(comes_to_show(drawing_area(window), reference)) << name;
        press_key(window.id, "Escape");
        EXPECT_EQ(exit_code(), 0) << name;
    }
    done = true;
    sender.join();
}

TEST_F(Application, OtherKeysDoNotQuit)
{
    const window_box window = start(false);
    ASSERT_TRUE(eventually([&] { return feeder_.sent() > 2; }, 30s));
    press_key(window.id, "q Return space F4 Tab");
    const int sent = feeder_.sent();
    // Frames go on after the keys: the program is still running its loop.
    EXPECT_TRUE(eventually([&] { return feeder_.sent() > sent + 2; }, 30s));
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// Started elsewhere than its icon's folder, the program finds the icon
// beside itself (a build, an unpacked folder) or in the data folder of the
// prefix it is installed in.
TEST_F(Application, FindsItsIconBesideItselfOrInItsDataFolder)
{
    const std::vector<unsigned long> icon = icon_file_pixels();
    const std::pair<const char*, const char*> layouts[] = {
        {"unpacked/fixwatch", "unpacked/tern.ico"},
        {"usr/bin/fixwatch", "usr/share/fixwatch/tern.ico"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.first);
        const window_box window =
            start(false, nullptr, {}, copy_of_program(layout.first, layout.second));
        EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{32, 32}));
        EXPECT_EQ(display_->icon_pixels(window.id), icon);
        press_key(window.id, "Escape");
        EXPECT_EQ(exit_code(), 0);
    }
}

TEST_F(Application, StartsWithoutItsIconAndFileExitByMouseQuits)
{
    const window_box window = start(false, nullptr, {}, copy_of_program("bin/fixwatch", ""));
    EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{0, 0}));
    choose_only_item(window, file_title_x);
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(Application, CloseBoxQuits)
{
    const window_box window = start(false);
    display_->request_close(window.id);
    EXPECT_EQ(exit_code(), 0);
}

// Without a receiver nothing changes, and a frame is drawn only when the
// window is asked for one: here a page turned by Tab while the frames are
// counted, so that at least one comes. The virtual screen reports no
// refresh rate, so swaps keep to 60 a second; the bound is a quarter more,
// which a slow machine cannot break (it only draws fewer), while a loop
// that does not wait draws a hundred or more a second.
TEST_F(Application, FramesComeNoFasterThanTheScreenRefreshes)
{
    const window_box window = start(false, missing_port);
    const window_box area = drawing_area(window);
    using clock = std::chrono::steady_clock;
    const auto from = clock::now();
    std::thread page_turner([&] {
        std::this_thread::sleep_for(500ms);
        press_key(window.id, "Tab");
    });
    const int frames = display_->frames_drawn(area.id, 4s);
    page_turner.join();
    const double seconds = std::chrono::duration<double>(clock::now() - from).count();
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, seconds * 60 * 1.25 + 1);
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// Bytes that never make a line, as a receiver at another speed gives them,
// kept coming while the test runs. It never waits on the line: the programs
// that read it come and go.
class garbage_source {
public:
    garbage_source()
        : feeder_([this] {
              const std::string noise = "\x8f\xf2?\x1e\xe6\x7f$G\xfcP\x81\x03\xd5\xaa\x9b";
              while (!stop_)
                  if (receiver_.pending() >= 512 || receiver_.send_what_fits(noise) == 0)
                      std::this_thread::sleep_for(5ms);
          })
    {
    }
    ~garbage_source()
    {
        stop_ = true;
        feeder_.join();
    }
    const std::string& path() const { return receiver_.path(); }

private:
    pty_receiver receiver_;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

// Whatever the source does, the window answers: Escape quits at once, not
// after the 25 s that an update may wait for a silent source. (How soon is
// measured by bench_latency; the bound here only tells answering from
// waiting out an update.)
TEST_F(Application, EscapeQuitsWhateverTheSourceDoes)
{
    pty_receiver silent_line;
    garbage_source garbage;
    const std::string udp_name = "udp://127.0.0.1:" + std::to_string(free_loopback_port(socket_kind::datagram));
    struct {
        const char* what;
        std::string port;
    } const sources[] = {
        {"a silent serial line", silent_line.path()},
        {"a line of garbage", garbage.path()},
        {"silent UDP", udp_name},
    };
    for (const auto& source : sources) {
        const window_box window = start(false, missing_port, {"--port", source.port});
        std::this_thread::sleep_for(1500ms);
        press_key(window.id, "Escape");
        EXPECT_EQ(exit_code_within(3s), 0) << source.what;
        program_.reset();
    }
}

// The receiver is read on a thread of its own: a modal box holds the
// window's loop, not the reading.
TEST_F(Application, AboutBoxLeavesTheReceiverBeingRead)
{
    const window_box window = start(false);
    ASSERT_TRUE(eventually([&] { return feeder_.sent() > 2; }, 30s));
    choose_only_item(window, help_title_x);
    window_box about = {};
    ASSERT_TRUE(display_->wait_for_window(about_title, about, 10s));

    const int sent = feeder_.sent();
    EXPECT_TRUE(eventually([&] { return feeder_.sent() > sent + 1; }, 10s));

    press_key(about.id, "Return");
    ASSERT_TRUE(eventually([&] { return display_->window_gone(about_title); }, 10s));
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

}  // namespace
