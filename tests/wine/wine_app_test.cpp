// The Windows program under Wine on a private X server: the receiver is a
// pseudo-terminal on the host mapped to the prefix's COM5, and the program is
// driven the way a user would drive it, with the mouse and keys through
// xdotool and the close box through the window manager's close request.
//
// Wine leaves the caption bar and the frame to a window manager, and there is
// none on the test's X server: the X window shows the menu bar and the client
// area only, and the caption and close box cannot be clicked here.
#include "gui.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "reference_frame.h"
#include "sentences.h"
#include "virtual_display.h"

namespace {

using namespace std::chrono_literals;

const char main_title[] = "Fixwatch";
const char about_title[] = "About Fixwatch";
const char wine[] = "/usr/lib/wine/wine64";

// Menu titles on Wine's menu bar, from the window's top-left corner.
constexpr int file_title_x = 14;
constexpr int help_title_x = 45;
constexpr int menu_title_y = 9;

// The prefix's COM5: a pseudo-terminal behind the link dosdevices/com5 that
// keeps one sentence waiting on the line, as a receiver that talks faster
// than the program reads, so that each poll finds its sentence at once. The
// master side never blocks: a line that Wine has left stalled must not hold
// the test.
class com5_receiver {
public:
    explicit com5_receiver(const std::string& sentence)
        : link_(std::string(std::getenv("WINEPREFIX")) + "/dosdevices/com5")
    {
        char name[128];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        termios settings;
        tcgetattr(slave_, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave_, TCSANOW, &settings);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        std::filesystem::remove(link_);
        std::filesystem::create_symlink(name, link_);
        const std::string line = sentence + "\r\n";
        feeder_ = std::thread([this, line] {
            while (!stop_) {
                if (pending() == 0 &&
                    write(master_, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
                    ++sent_;
                std::this_thread::sleep_for(1ms);
            }
        });
    }
    ~com5_receiver()
    {
        stop_ = true;
        feeder_.join();
        std::filesystem::remove(link_);
        close(master_);
        close(slave_);
    }
    com5_receiver(const com5_receiver&) = delete;
    com5_receiver& operator=(const com5_receiver&) = delete;

    // Sentences put on the line: those the program has taken and the one
    // waiting.
    int sent() const { return sent_; }
    // Bytes on the line that the program has not read yet.
    int pending() const
    {
        int count = 0;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

private:
    std::string link_;
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread feeder_;
};

class wine_program {
public:
    explicit wine_program(const std::string& directory)
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(directory.c_str()) == 0)
                execl(wine, wine, FIXWATCH_WINDOWS_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~wine_program()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    wine_program(const wine_program&) = delete;
    wine_program& operator=(const wine_program&) = delete;

    // The exit code once the program has ended by itself, -1 if it has not
    // ended within the limit.
    int exit_code(std::chrono::milliseconds limit)
    {
        int status = 0;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
};

void save_png(const screen_region& shot, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shot.width()),
                 static_cast<png_uint_32>(shot.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>(shot.width()) * 3);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const auto pixel = shot.at(shot.x() + x, shot.y() + y);
            std::copy(pixel.begin(), pixel.end(), row.begin() + x * 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Without a window manager nobody gives a window the focus: the test does,
// as a click on it would.
void press_key(Window window, const std::string& key)
{
    xdotool("windowfocus --sync " + std::to_string(window) + " key " + key);
}

class WineApplication : public testing::Test {
protected:
    static void SetUpTestSuite() { display_ = new virtual_display(); }
    static void TearDownTestSuite()
    {
        delete display_;
        display_ = nullptr;
    }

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

    // Starts the program in a directory of its own with the icon file beside
    // it, and returns its window once it is on screen.
    window_box start()
    {
        std::filesystem::copy_file(FIXWATCH_ICON, directory_ + "/tern.ico");
        program_ = std::make_unique<wine_program>(directory_);
        window_box window = {};
        EXPECT_TRUE(display_->wait_for_window(main_title, window, 60s));
        return window;
    }

    // The client area: the child window that Wine makes for the GL context,
    // below the menu bar, once the context exists.
    window_box client_area(const window_box& window)
    {
        std::vector<window_box> children;
        if (!eventually([&] { return (children = display_->children(window.id)).size() == 1; }, 30s)) {
            ADD_FAILURE() << children.size() << " child windows";
            return {};
        }
        const window_box& child = children.front();
        return {child.id, window.x + child.x, window.y + child.y, child.width, child.height};
    }

    // Opens a menu by its title and clicks the one item of its drop-down.
    void choose_only_item(const window_box& window, int title_x)
    {
        click_at(window.x + title_x, window.y + menu_title_y);
        window_box drop_down = {};
        ASSERT_TRUE(display_->wait_for_drop_down(window.y + 1, drop_down, 10s));
        click_at(drop_down.x + drop_down.width / 2, drop_down.y + drop_down.height / 2);
    }

    int exit_code() { return program_->exit_code(30s); }

    static virtual_display* display_;
    com5_receiver feeder_{worked_example};
    std::string directory_;
    std::unique_ptr<wine_program> program_;
};

virtual_display* WineApplication::display_ = nullptr;

TEST_F(WineApplication, ShowsTheFedFixUnderItsMenuBarAndEscapeQuits)
{
    const window_box window = start();
    EXPECT_EQ(display_->title_of(window.id), main_title);
    EXPECT_EQ((display_->icon_size(window.id)), (std::array<long, 2>{32, 32}));
    // The X window is the Win32 window less the frame and caption that a
    // window manager would draw: the 1000 by 500 window at 20, 20 with equal
    // borders left, right and below.
    const int border = window.x - 20;
    EXPECT_GT(border, 0);
    EXPECT_EQ(window.width + 2 * border, 1000);
    EXPECT_EQ(window.y - 20 + window.height + border, 500);

    const window_box area = client_area(window);
    ASSERT_GT(area.width, 900);
    ASSERT_GT(area.height, 400);
    // The menu bar takes the top of the window, above the client area.
    EXPECT_GT(area.y, window.y);
    EXPECT_EQ(area.y + area.height, window.y + window.height);

    const std::vector<unsigned char> reference = reference_frame(worked_example, area.width, area.height);
    double differing = 1;
    const bool shown = eventually(
        [&] {
            const screen_region shot = display_->grab(area.x, area.y, area.width, area.height);
            differing = mismatch(shot, reference);
            return differing < 0.01;
        },
        30s);
    EXPECT_TRUE(shown) << "pixels differing from the off-screen frame: " << differing;
    save_png(display_->grab(window.x, window.y, window.width, window.height), WINE_SCREENSHOT);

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

TEST_F(WineApplication, HelpAboutShowsTheBoxAndHoldsTheFrames)
{
    const window_box window = start();
    ASSERT_TRUE(eventually([&] { return feeder_.sent() > 2; }, 30s));
    choose_only_item(window, help_title_x);
    window_box about = {};
    ASSERT_TRUE(display_->wait_for_window(about_title, about, 10s));

    // With the box up no frame polls the receiver: the sentence put on the
    // line after the last frame stays there, untaken.
    ASSERT_TRUE(eventually([&] { return feeder_.pending() > 0; }, 5s));
    const int sent = feeder_.sent();
    EXPECT_FALSE(eventually([&] { return feeder_.sent() != sent; }, 1500ms));

    press_key(about.id, "Return");
    ASSERT_TRUE(eventually([&] { return display_->window_gone(about_title); }, 10s));
    EXPECT_TRUE(eventually([&] { return feeder_.sent() > sent; }, 30s));
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

}  // namespace
