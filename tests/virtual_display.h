// A private X server (Xvfb) for end-to-end tests, the few questions and
// requests a test puts to it directly (finding windows, reading pixels and
// properties, asking a window to close as a window manager would), and the
// program under test as a process of its own.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"

struct window_box {
    Window id;
    int x;
    int y;
    int width;
    int height;
};

// Pixels of a rectangle of the screen, top row first.
class screen_region {
public:
    screen_region(int x, int y, int width, int height, std::vector<unsigned char> rgb)
        : x_(x), y_(y), width_(width), height_(height), rgb_(std::move(rgb))
    {
    }
    // RGB at screen position (x, y), origin top-left of the screen.
    std::array<unsigned char, 3> at(int x, int y) const;
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int x_;
    int y_;
    int width_;
    int height_;
    std::vector<unsigned char> rgb_;
};

class virtual_display {
public:
    // Starts Xvfb on a display number it picks itself and returns once the
    // server accepts connections; DISPLAY names it from then on. The screen
    // is given as Xvfb takes it, width x height x depth.
    explicit virtual_display(const std::string& screen = "1280x1024x24");
    ~virtual_display();
    virtual_display(const virtual_display&) = delete;
    virtual_display& operator=(const virtual_display&) = delete;

    const std::string& name() const { return name_; }

    // Mapped top-level windows, topmost last.
    std::vector<window_box> top_windows();
    // The mapped top-level window with exactly this title, once one exists.
    bool wait_for_window(const std::string& title, window_box& found,
                         std::chrono::milliseconds limit);
    bool window_gone(const std::string& title);
    std::string title_of(Window id);
    bool override_redirect(Window id);
    // The mapped children of a window, relative to it.
    std::vector<window_box> children(Window id);
    // The window's child of the given size, in screen coordinates, once it
    // is mapped.
    bool wait_for_child(const window_box& window, int width, int height, window_box& found,
                        std::chrono::milliseconds limit);
    // The drop-down a menu opens: an override-redirect window below `top`,
    // once one is mapped.
    bool wait_for_drop_down(int top, window_box& found, std::chrono::milliseconds limit);
    // Width and height of the window's _NET_WM_ICON, or 0 and 0 when it has
    // none.
    std::array<long, 2> icon_size(Window id);
    // The pixels of a 32 by 32 _NET_WM_ICON as ARGB, top row first; empty
    // when the window has no such icon.
    std::vector<unsigned long> icon_pixels(Window id);

    screen_region grab(int x, int y, int width, int height);

    // How many frames are drawn into the window within the time given, as
    // told by its damage; damage within a couple of milliseconds is one
    // frame.
    int frames_drawn(Window id, std::chrono::milliseconds during);

    // Tells the window that it has been uncovered and waits for it to draw
    // again: the time until its next damage, or the limit when none came.
    std::chrono::milliseconds time_to_repaint(Window id, std::chrono::milliseconds limit);

    // WM_DELETE_WINDOW, the request a window manager sends when the user
    // clicks the close box.
    void request_close(Window id);

private:
    child_process server_;
    std::string name_;
    std::vector<long> icon_values(Window id, long length);
    Damage watch_damage(Window id, int& event_base);

    Display* connection_;
};

// The program started in a directory of its own, which is its settings
// folder too, with "\\.\COM5" mapped to the given device; killed if it is
// still running when this ends.
class running_program {
public:
    // With `port` in FIXWATCH_COM5, and the arguments given.
    running_program(const std::string& executable, const std::string& directory,
                    const std::string& port, std::vector<std::string> arguments = {});
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;

    bool running() { return process_.running(); }
    pid_t pid() const { return process_.pid(); }
    // The exit code once the program has ended by itself, -1 if it has not
    // ended within the limit or was killed.
    int exit_code(std::chrono::milliseconds limit);

private:
    child_process process_;
};

// Runs xdotool with the arguments given and throws with what it said when
// it fails (not installed, bad arguments, no display), unless the failure is
// only that the window went away meanwhile. Its complaints about the focus
// on a display without a window manager are dropped: what counts is what
// the program under test does.
void xdotool(const std::string& arguments);
// Moves the pointer to (x, y) on the screen and clicks the first button.
void click_at(int x, int y);

// Polls the condition until it holds or the limit has passed.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);
