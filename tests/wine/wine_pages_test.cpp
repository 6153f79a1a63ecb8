// The pages and the status bar of the Windows program under Wine, on a
// private X server, fed through COM5: Tab and the "&View" menu, driven from
// the keyboard, turn the pages, told apart by the pictures the pages' own
// code draws off-screen; and the status bar, the common controls' status
// window, holds the status line for a fix, for no fix and for a source gone
// silent, as status_bar_text.exe reads it back from the window. Its pixels
// are not compared: under Wine 8 the bar of a window that GL draws into
// shows only the text it had when GL took the window, none set later.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "burst_talker.h"
#include "display_suite.h"
#include "page_pictures.h"
#include "pty_receiver.h"
#include "receiver_bursts.h"
#include "screen_png.h"
#include "sentence_feeder.h"
#include "virtual_display.h"
#include "wine_program.h"

namespace {

using namespace std::chrono_literals;

const char port[] = "COM5";
const char speed[] = "9600";
const char middle_dot[] = " \xC2\xB7 ";

std::string status_bar_text()
{
    return output_of_windows_program(STATUS_BAR_TEXT_EXE, main_title);
}

class WinePages : public display_suite {
protected:

    void SetUp() override
    {
        ASSERT_NE(std::getenv("WINEPREFIX"), nullptr);
        char name[] = "/tmp/fixwatch-wine-pages-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
        pictures_ = WINE_PAGES_SCREENSHOTS;
        std::filesystem::create_directories(pictures_);
    }
    void TearDown() override
    {
        program_.reset();
        std::filesystem::remove_all(directory_);
    }

    // Starts the program on COM5, mapped to the line given, at a fixed
    // speed, and finds its window and drawing area.
    void start(const std::string& line)
    {
        com5_ = std::make_unique<com_port_link>(5, line);
        program_ = std::make_unique<wine_program>(
            FIXWATCH_WINDOWS_EXE, directory_,
            std::vector<std::string>{"--port", port, "--baud", speed});
        ASSERT_TRUE(display_->wait_for_window(main_title, window_, 60s));
        area_ = dashboard_area(*display_, window_);
        ASSERT_GT(area_.width, 900);
        ASSERT_GT(area_.height, 400);
    }

    void save_window(const std::string& picture)
    {
        save_png(display_->grab(window_.x, window_.y, window_.width, window_.height),
                 pictures_ + "/" + picture + ".png");
    }

    testing::AssertionResult comes_to_show(const page_pictures& pages, window_page page,
                                           const std::string& picture)
    {
        double off = 1;
        const bool shown = eventually(
            [&] {
                off = pages.mismatch_with(
                    display_->grab(area_.x, area_.y, area_.width, area_.height), page);
                return off < 0.02;
            },
            30s);
        save_window(picture);
        if (shown)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << name_of(page) << " not shown: " << off << " of its pixels differ";
    }

    // Whether the status bar comes to hold one of the texts.
    testing::AssertionResult
    status_comes_to_read(const std::function<bool(const std::string&)>& expected,
                         const std::string& picture)
    {
        std::string read;
        const bool shown = eventually([&] { return expected(read = status_bar_text()); }, 60s);
        save_window(picture);
        if (shown)
            return testing::AssertionSuccess() << read;
        return testing::AssertionFailure() << "the status bar reads \"" << read << "\"";
    }

    std::string directory_;
    std::string pictures_;
    std::unique_ptr<com_port_link> com5_;
    std::unique_ptr<wine_program> program_;
    window_box window_ = {};
    window_box area_ = {};
};


// Tab turns the pages round; each item of the "&View" menu, chosen from the
// keyboard (Alt+V opens it with its first item lit, the arrow keys move and
// Return chooses), shows its page.
TEST_F(WinePages, TabAndTheViewMenuTurnThePages)
{
    sentence_feeder feeder(as_fed(fix_burst()));
    start(feeder.path());
    const page_pictures pages(area_.width, area_.height);
    ASSERT_TRUE(comes_to_show(pages, window_page::dashboard, "start"));
    const std::vector<page_step> steps = page_turning_steps(0);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        press_key(window_.id, s.keys);
        EXPECT_TRUE(comes_to_show(pages, s.shown,
                                  "step-" + std::to_string(++step) + "-" + name_of(s.shown)));
    }
}

std::string line_start()
{
    return std::string(port) + middle_dot + speed + " baud" + middle_dot;
}

// Whether the text is the start given and a count of seconds after it.
bool counts_on_from(const std::string& text, const std::string& start, const std::string& end)
{
    if (text.compare(0, start.size(), start) != 0 || text.size() <= start.size() + end.size() ||
        text.compare(text.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string count = text.substr(start.size(), text.size() - start.size() - end.size());
    return count.find_first_not_of("0123456789:") == std::string::npos;
}

TEST_F(WinePages, StatusBarWithAFix)
{
    sentence_feeder feeder(as_fed(fix_burst()));
    start(feeder.path());
    const std::string expected =
        line_start() + "3D fix" + middle_dot + "4 of 5 satellites" + middle_dot + "HDOP 0.8";
    EXPECT_TRUE(status_comes_to_read([&](const std::string& text) { return text == expected; },
                                     "status-fix"));
}

TEST_F(WinePages, StatusBarWithoutAFix)
{
    sentence_feeder feeder(as_fed(no_fix_burst()));
    start(feeder.path());
    const std::string start_of_line =
        line_start() + "no fix" + middle_dot + "3 seen, 0 used" + middle_dot + "waiting ";
    EXPECT_TRUE(status_comes_to_read(
        [&](const std::string& text) { return counts_on_from(text, start_of_line, ""); },
        "status-no-fix"));
}

// The receiver talks until the status bar shows its fix, then says nothing
// more, its line still open.
TEST_F(WinePages, StatusBarOfASourceGoneSilent)
{
    pty_receiver receiver;
    start(receiver.path());
    burst_talker talker(receiver, fix_burst());
    const bool heard = status_comes_to_read(
        [](const std::string& text) { return text.find("3D fix") != std::string::npos; },
        "status-before-silence");
    talker.stop();
    ASSERT_TRUE(heard);
    const std::string start_of_line = line_start() + "no data for ";
    EXPECT_TRUE(status_comes_to_read(
        [&](const std::string& text) { return counts_on_from(text, start_of_line, " s"); },
        "status-silent"));
}

}  // namespace
