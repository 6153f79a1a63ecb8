// The pages and the status line of the real program on a private X server,
// fed by a pseudo-terminal: Tab and the "&View" menu, driven from the
// keyboard through xdotool, turn the pages, told apart by the pictures the
// pages' own code draws off-screen; and the status line reads as it should
// for a fix, for no fix and for a source gone silent. The status line's text
// is read by drawing the text expected in a strip of the same look, on the
// same display, beside the program's, and comparing the two pixel for pixel.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "layout.h"
#include "burst_talker.h"
#include "display_suite.h"
#include "page_pictures.h"
#include "pages.h"
#include "platform/status_box_fltk.h"
#include "pty_receiver.h"
#include "receiver_bursts.h"
#include "screen_png.h"
#include "sentence_feeder.h"
#include "virtual_display.h"

// Last: the X headers define names (None, Status) that GoogleTest uses.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {

using namespace std::chrono_literals;

const char main_title[] = "Fixwatch";
const char speed[] = "9600";
const char middle_dot[] = " \xC2\xB7 ";
// /dev/null is no directory, so nothing below it can be opened.
const char unused_port[] = "/dev/null/fixwatch-no-receiver";

constexpr int screen_width = layout::screen_width;
constexpr int screen_height = layout::screen_height;

screen_region as_region(const std::vector<unsigned char>& rgb)
{
    return screen_region(0, 0, screen_width, screen_height, rgb);
}

bool same_pixels(const screen_region& a, const screen_region& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(a.x() + x, a.y() + y) != b.at(b.x() + x, b.y() + y))
                return false;
    return true;
}

// The text expected drawn in a strip of the status bar's look, in a window
// of its own below the program's.
class status_reference {
public:
    explicit status_reference(virtual_display& display)
        : display_(display), window_(20, 700, screen_width, status_box_height, "status reference")
    {
        window_.begin();
        strip_ = make_status_box(0, 0, screen_width);
        window_.end();
        window_.show();
        // Drawn once the server has shown the window: its face is grey.
        const bool drawn = eventually(
            [&] {
                blank_ = grab_drawn();
                return blank_.at(blank_.x() + screen_width / 2,
                                 blank_.y() + status_box_height / 2) !=
                       std::array<unsigned char, 3>{0, 0, 0};
            },
            10s);
        if (!drawn)
            throw std::runtime_error("the reference strip is not shown");
    }

    // The strip with no text.
    const screen_region& blank() const { return blank_; }

    // The strip showing the text, once it is drawn.
    screen_region showing(const std::string& text)
    {
        set_status_text(strip_, text);
        screen_region shot = blank_;
        eventually(
            [&] {
                shot = grab_drawn();
                return !same_pixels(shot, blank_);
            },
            2s);
        return shot;
    }

private:
    screen_region grab_drawn()
    {
        Fl::check();
        XSync(fl_display, False);
        return display_.grab(window_.x(), window_.y(), screen_width, status_box_height);
    }

    virtual_display& display_;
    Fl_Window window_;
    Fl_Box* strip_;
    screen_region blank_ = screen_region(0, 0, 0, 0, {});
};

void press_keys(Window window, const std::string& keys)
{
    xdotool("key --window " + std::to_string(window) + " " + keys);
}

class PagesEndToEnd : public display_suite {
protected:

    void SetUp() override
    {
        std::filesystem::create_directories(pictures_);
        char name[] = "/tmp/fixwatch-pages-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override
    {
        program_.reset();
        std::filesystem::remove_all(directory_);
    }

    // Starts the program on the port at a fixed speed and returns its window
    // and its drawing area once both are on screen.
    void start(const std::string& port)
    {
        // COM5 is mapped elsewhere, so that the status line names the port
        // as given, without the variable that maps it.
        program_ = std::make_unique<running_program>(
            FIXWATCH_EXE, directory_, unused_port,
            std::vector<std::string>{"--port", port, "--baud", speed});
        ASSERT_TRUE(display_->wait_for_window(main_title, window_, 30s));
        ASSERT_TRUE(display_->wait_for_child(window_, screen_width, screen_height, area_, 30s));
    }

    screen_region grab_area()
    {
        return display_->grab(area_.x, area_.y, area_.width, area_.height);
    }

    // The status bar: the strip below the drawing area.
    screen_region grab_status()
    {
        return display_->grab(area_.x, area_.y + area_.height, screen_width, status_box_height);
    }

    // Whether the drawing area comes to show the page: the dashboard as a
    // whole, the other pages where they differ from each other for sure.
    testing::AssertionResult comes_to_show(window_page page, const std::string& picture)
    {
        double off = 1;
        const bool shown = eventually(
            [&] {
                const screen_region shot = grab_area();
                off = pictures_of_pages_.mismatch_with(shot, page);
                if (off < 0.02)
                    save_png(shot, pictures_ + "/" + picture + ".png");
                return off < 0.02;
            },
            20s);
        if (shown)
            return testing::AssertionSuccess();
        save_png(grab_area(), pictures_ + "/" + picture + "-failed.png");
        return testing::AssertionFailure()
               << name_of(page) << " not shown: " << off << " of its pixels differ";
    }

    // Whether the status bar comes to read one of the texts.
    testing::AssertionResult
    status_comes_to_read(const std::function<std::vector<std::string>()>& texts,
                         const std::string& picture)
    {
        std::string read;
        const bool shown = eventually(
            [&] {
                const screen_region shown_strip = grab_status();
                if (same_pixels(shown_strip, status_reference_->blank()))
                    return false;
                for (const std::string& text : texts()) {
                    if (same_pixels(shown_strip, status_reference_->showing(text))) {
                        read = text;
                        return true;
                    }
                }
                return false;
            },
            60s);
        save_png(grab_status(), pictures_ + "/" + picture + ".png");
        if (shown)
            return testing::AssertionSuccess() << read;
        return testing::AssertionFailure()
               << "the status bar reads none of: " << texts().front() << " ...";
    }

    const std::string pictures_ = PAGES_SCREENSHOTS;
    const page_pictures pictures_of_pages_{screen_width, screen_height};
    std::unique_ptr<status_reference> status_reference_ =
        std::make_unique<status_reference>(*display_);
    std::string directory_;
    std::unique_ptr<running_program> program_;
    window_box window_ = {};
    window_box area_ = {};
};


// The regions chosen tell each page from the others.
TEST_F(PagesEndToEnd, TheRegionsComparedTellThePagesApart)
{
    for (window_page shown : every_page()) {
        const screen_region picture = as_region(pictures_of_pages_.picture(shown));
        for (window_page other : every_page()) {
            SCOPED_TRACE(name_of(shown) + " taken for " + name_of(other));
            const double off = pictures_of_pages_.mismatch_with(picture, other);
            if (shown == other)
                EXPECT_EQ(off, 0);
            else
                EXPECT_GT(off, 0.2);
        }
    }
}

// Tab turns the pages round; each item of the "&View" menu, chosen from
// the keyboard (Alt+V opens it, the arrow keys and Return choose), shows its
// page.
TEST_F(PagesEndToEnd, TabAndTheViewMenuTurnThePages)
{
    sentence_feeder feeder(as_fed(fix_burst()));
    start(feeder.path());
    ASSERT_TRUE(comes_to_show(window_page::dashboard, "start"));
    const std::vector<page_step> steps = page_turning_steps(1);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        press_keys(window_.id, s.keys);
        EXPECT_TRUE(
            comes_to_show(s.shown, "step-" + std::to_string(++step) + "-" + name_of(s.shown)));
    }
}

// The texts the status bar may read while it counts seconds: each of the
// first two minutes.
std::vector<std::string> counted(const std::function<std::string(int)>& text_at)
{
    std::vector<std::string> texts;
    for (int second = 0; second < 120; ++second)
        texts.push_back(text_at(second));
    return texts;
}

std::string minutes_and_seconds(int seconds)
{
    const std::string padded = (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + padded;
}

TEST_F(PagesEndToEnd, StatusLineWithAFix)
{
    sentence_feeder feeder(as_fed(fix_burst()));
    start(feeder.path());
    const std::string expected = feeder.path() + middle_dot + speed + " baud" + middle_dot +
                                 "3D fix" + middle_dot + "4 of 5 satellites" + middle_dot +
                                 "HDOP 0.8";
    EXPECT_TRUE(
        status_comes_to_read([&] { return std::vector<std::string>{expected}; }, "status-fix"));
}

TEST_F(PagesEndToEnd, StatusLineWithoutAFix)
{
    sentence_feeder feeder(as_fed(no_fix_burst()));
    start(feeder.path());
    const std::string start_of_line = feeder.path() + middle_dot + speed + " baud" + middle_dot +
                                      "no fix" + middle_dot + "3 seen, 0 used" + middle_dot +
                                      "waiting ";
    EXPECT_TRUE(status_comes_to_read(
        [&] {
            return counted([&](int second) { return start_of_line + minutes_and_seconds(second); });
        },
        "status-no-fix"));
}

// The receiver talks until the status line shows its fix, then says
// nothing more, its line still open.
TEST_F(PagesEndToEnd, StatusLineOfASourceGoneSilent)
{
    pty_receiver receiver;
    start(receiver.path());
    burst_talker talker(receiver, fix_burst());
    const std::string line_start = receiver.path() + middle_dot + speed + " baud" + middle_dot;
    const bool heard = status_comes_to_read(
        [&] {
            return std::vector<std::string>{line_start + "3D fix" + middle_dot +
                                            "4 of 5 satellites" + middle_dot + "HDOP 0.8"};
        },
        "status-before-silence");
    talker.stop();
    ASSERT_TRUE(heard);
    EXPECT_TRUE(status_comes_to_read(
        [&] {
            return counted([&](int second) {
                return line_start + "no data for " + std::to_string(second) + " s";
            });
        },
        "status-silent"));
}

}  // namespace
