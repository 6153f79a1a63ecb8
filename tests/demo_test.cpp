// Fixwatch fed by the simulated receiver on a private X server: the voyage
// moves the readouts, and the faults of a real link neither stop nor hang it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "simulator_process.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr int screen_width = 1000;
constexpr int screen_height = 500;

// Rectangles of the dashboard in screen units, origin bottom-left.
struct area_box {
    int x, y, width, height;
};
constexpr area_box link_lozenge = {369, 421, 237, 35};
constexpr area_box time_readout = {15, 450, 72, 16};
constexpr area_box latitude_readout = {300, 131, 160, 16};

enum class link_tint { green, red, unclear };

class Demo : public testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/fixwatch-demo-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override
    {
        program_.reset();
        std::filesystem::remove_all(directory_);
    }

    void start(const simulator_process& simulator)
    {
        ASSERT_TRUE(simulator.link_exists());
        program_ = std::make_unique<running_program>(FIXWATCH_EXE, directory_, simulator.link());
        window_box window = {};
        ASSERT_TRUE(display_.wait_for_window("Fixwatch", window, 30s));
        window_ = window;
        ASSERT_TRUE(display_.wait_for_child(window, screen_width, screen_height, area_, 30s));
    }

    screen_region grab(const area_box& box)
    {
        return display_.grab(area_.x + box.x, area_.y + screen_height - box.y - box.height,
                             box.width, box.height);
    }

    static bool same(const screen_region& a, const screen_region& b)
    {
        for (int y = a.y(); y < a.y() + a.height(); ++y)
            for (int x = a.x(); x < a.x() + a.width(); ++x)
                if (a.at(x, y) != b.at(x, y))
                    return false;
        return true;
    }

    // The lozenge behind the link caption is tinted green while the port
    // opens and red while it does not.
    link_tint link()
    {
        const screen_region lozenge = grab(link_lozenge);
        int green = 0, red = 0;
        for (int y = lozenge.y(); y < lozenge.y() + lozenge.height(); ++y) {
            for (int x = lozenge.x(); x < lozenge.x() + lozenge.width(); ++x) {
                const auto pixel = lozenge.at(x, y);
                green += pixel[1] > pixel[0] + 60;
                red += pixel[0] > pixel[1] + 60;
            }
        }
        if (green > 4 * red && green > 200)
            return link_tint::green;
        if (red > 4 * green && red > 200)
            return link_tint::red;
        return link_tint::unclear;
    }

    bool link_becomes(link_tint tint, std::chrono::milliseconds limit)
    {
        return eventually([&] { return link() == tint; }, limit);
    }

    bool still_running() { return program_->running(); }

    void quit_with_escape()
    {
        xdotool("key --window " + std::to_string(window_.id) + " Escape");
        // A frame may be waiting for its sentence when the key comes.
        EXPECT_EQ(program_->exit_code(30s), 0);
    }

    virtual_display display_;
    std::string directory_;
    std::unique_ptr<running_program> program_;
    window_box window_ = {};
    window_box area_ = {};
};

TEST_F(Demo, VoyageMovesTheTimeAndThePosition)
{
    simulator_process simulator({});
    start(simulator);
    ASSERT_TRUE(link_becomes(link_tint::green, 20s));
    const screen_region time_before = grab(time_readout);
    const screen_region latitude_before = grab(latitude_readout);
    EXPECT_TRUE(eventually(
        [&] {
            return !same(grab(time_readout), time_before) &&
                   !same(grab(latitude_readout), latitude_before);
        },
        10s));
    quit_with_escape();
}

TEST_F(Demo, RidesOutTheFaultsOfALink)
{
    simulator_process simulator({"--faults"});
    start(simulator);
    ASSERT_TRUE(link_becomes(link_tint::green, 20s));
    EXPECT_TRUE(link_becomes(link_tint::red, 30s)) << "the link drop did not show";
    EXPECT_TRUE(link_becomes(link_tint::green, 20s)) << "the link did not come back";

    // Through the rest of the cycle (noise, a void fix, a glued sentence and
    // a line of several kilobytes), a new time shows at least every 25
    // seconds, the longest a poll may take.
    const auto end = clock_type::now() + 40s;
    screen_region shown = grab(time_readout);
    auto last_change = clock_type::now();
    while (clock_type::now() < end) {
        const screen_region now = grab(time_readout);
        if (!same(now, shown)) {
            shown = now;
            last_change = clock_type::now();
        }
        ASSERT_LT(clock_type::now() - last_change, 26s) << "the dashboard stood still";
        ASSERT_TRUE(still_running()) << "the program ended";
        std::this_thread::sleep_for(200ms);
    }
    quit_with_escape();
}

}  // namespace
