/*
 * Starts a private Xvfb server for UI tests, connects to it, and answers questions about its
 * windows: which are shown, their titles, icons and screen pixels, and how often or how quickly
 * they repaint, measured with the DAMAGE extension. The constructor launches Xvfb, reads the
 * display number it writes on a pipe, points DISPLAY at it and opens the one connection that every
 * virtual_display method uses; the destructor closes that connection before stopping the server.
 * The waiting methods re-check a condition through `eventually` every 20 ms until a deadline.
 * xdotool and click_at drive input through the external tool, and running_program starts the
 * program under test with its port and config directory in its environment.
 */
#include "virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// Windows come and go while the test looks at them; a request about one
// that has just gone fails, and that is an answer, not an error.
int ignore_error(Display*, XErrorEvent*)
{
    // Installing this handler replaces Xlib's default one, which exits the process; the failing
    // call then just returns its failure value.
    return 0;
}

// Reads one byte at a time, so nothing after the newline is taken from the pipe. One deadline
// covers all the reads, so a slow trickle still ends after `limit`. It throws on a timeout or on
// end of file and returns the text without its newline: "7\n" gives "7".
std::string read_display_number(int from, std::chrono::milliseconds limit)
{
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd request = {from, POLLIN, 0};
        // poll gives 0 on a timeout and a negative value on an error, and both end the wait.
        if (left.count() <= 0 || poll(&request, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("Xvfb did not report its display");
        char c;
        if (read(from, &c, 1) != 1)
            throw std::runtime_error("Xvfb ended before it was ready");
        number += c;
    }
    number.pop_back();
    return number;
}

}  // namespace

// rgb_ holds rows of width_ pixels at 3 bytes each, starting at (x_, y_). For a region at (10, 20)
// that is 4 wide, (12, 21) is at ((1 * 4) + 2) * 3 = 18. The point must lie inside the region,
// because nothing here checks it.
std::array<unsigned char, 3> screen_region::at(int x, int y) const
{
    const std::size_t at = (static_cast<std::size_t>(y - y_) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x - x_)) *
                           3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

virtual_display::virtual_display(const std::string& screen)
{
    int ready[2];
    // O_CLOEXEC keeps both ends out of other children; Xvfb gets the write end only through the
    // redirect to its descriptor 3.
    if (pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Xvfb writes its display number on its descriptor 3 once it is ready.
    try {
        // -displayfd lets Xvfb pick a free display number itself, and -noreset keeps it from
        // resetting when its last client disconnects.
        server_ = child_process(child_command({"Xvfb", "-displayfd", "3", "-screen", "0", screen,
                                               "-nolisten", "tcp", "-noreset"})
                                    .redirect(STDOUT_FILENO, "/dev/null", O_WRONLY)
                                    .redirect(STDERR_FILENO, "/dev/null", O_WRONLY)
                                    .redirect(3, ready[1]));
    } catch (...) {
        close(ready[0]);
        close(ready[1]);
        throw;
    }
    // With the parent's write end closed, an Xvfb that dies makes read see end of file instead of
    // waiting out the 30 s.
    close(ready[1]);
    try {
        name_ = ":" + read_display_number(ready[0], std::chrono::seconds(30));
    } catch (...) {
        close(ready[0]);
        server_.stop(std::chrono::seconds(10));
        throw;
    }
    close(ready[0]);
    // Programs and xdotool started after this reach this server through DISPLAY.
    setenv("DISPLAY", name_.c_str(), 1);
    XSetErrorHandler(ignore_error);
    connection_ = XOpenDisplay(name_.c_str());
    if (!connection_)
        throw std::runtime_error("cannot connect to " + name_);
}

// The connection is closed before the server it talks to is stopped.
virtual_display::~virtual_display()
{
    XCloseDisplay(connection_);
    server_.stop(std::chrono::seconds(10));
}

// Returns only viewable children, in the order XQueryTree gives them, with positions relative to
// `id`. A window that has gone gives an empty list.
std::vector<window_box> virtual_display::children(Window id)
{
    std::vector<window_box> found;
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection_, id, &root, &parent, &list, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(connection_, list[i], &attributes) &&
            attributes.map_state == IsViewable)
            found.push_back(
                {list[i], attributes.x, attributes.y, attributes.width, attributes.height});
    }
    if (list)
        XFree(list);
    return found;
}

// Starts watching the window's damage; the DAMAGE extension's first event
// number goes to `event_base`.
Damage virtual_display::watch_damage(Window id, int& event_base)
{
    int error_base = 0;
    if (!XDamageQueryExtension(connection_, &event_base, &error_base))
        throw std::runtime_error("the X server has no DAMAGE extension");
    // XDamageReportNonEmpty sends one notification each time the damage goes from empty to
    // non-empty, so each notification must be followed by a subtract before another comes. XSync
    // makes the damage object exist on the server before drawing is measured.
    const Damage damage = XDamageCreate(connection_, id, XDamageReportNonEmpty);
    XSync(connection_, False);
    return damage;
}

// Counts bursts of damage notifications during `during`. A notification within 2 ms of the
// previous one belongs to the same frame, and `now` is taken once per pass, so every event drained
// in one pass counts as one frame at most. Notifications at 0, 1 and 10 ms give 2 frames.
int virtual_display::frames_drawn(Window id, std::chrono::milliseconds during)
{
    int event_base = 0;
    const Damage damage = watch_damage(id, event_base);
    using clock = std::chrono::steady_clock;
    const auto same_frame = std::chrono::milliseconds(2);
    const auto until = clock::now() + during;
    auto last = clock::time_point::min();
    int frames = 0;
    for (auto now = clock::now(); now < until; now = clock::now()) {
        while (XPending(connection_)) {
            XEvent event;
            XNextEvent(connection_, &event);
            if (event.type != event_base + XDamageNotify)
                continue;
            // Emptying the damage lets the next drawing send a new notification.
            XDamageSubtract(connection_, damage, None, None);
            if (now - last > same_frame)
                ++frames;
            last = now;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd request = {ConnectionNumber(connection_), POLLIN, 0};
        // poll wakes on new data from the server or when time runs out; the added millisecond
        // makes the last wait pass the deadline, because the cast to milliseconds truncates.
        poll(&request, 1, static_cast<int>(left.count()) + 1);
    }
    XDamageDestroy(connection_, damage);
    XSync(connection_, False);
    return frames;
}

// Drops queued events, empties the damage, then clears the whole window with exposures (zero width
// and height reach the window's edges) and measures the time to the first damage notification.
// Without one it returns `limit`.
std::chrono::milliseconds virtual_display::time_to_repaint(Window id,
                                                            std::chrono::milliseconds limit)
{
    int event_base = 0;
    const Damage damage = watch_damage(id, event_base);
    while (XPending(connection_)) {
        XEvent stale;
        XNextEvent(connection_, &stale);
    }
    XDamageSubtract(connection_, damage, None, None);
    using clock = std::chrono::steady_clock;
    const auto asked = clock::now();
    XClearArea(connection_, id, 0, 0, 0, 0, True);
    XFlush(connection_);
    auto answered = asked + limit;
    for (auto now = clock::now(); now < answered; now = clock::now()) {
        while (XPending(connection_)) {
            XEvent event;
            XNextEvent(connection_, &event);
            // `answered` moves only while it still holds its starting value, so only the first
            // notification is timed, and the loop then ends at that moment.
            if (event.type == event_base + XDamageNotify && answered == asked + limit)
                answered = clock::now();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(answered - now);
        pollfd request = {ConnectionNumber(connection_), POLLIN, 0};
        poll(&request, 1, static_cast<int>(left.count()) + 1);
    }
    XDamageDestroy(connection_, damage);
    XSync(connection_, False);
    return std::chrono::duration_cast<std::chrono::milliseconds>(answered - asked);
}

std::vector<window_box> virtual_display::top_windows()
{
    return children(DefaultRootWindow(connection_));
}

// Returns "" when WM_NAME is missing or the window has gone.
std::string virtual_display::title_of(Window id)
{
    char* title = nullptr;
    if (!XFetchName(connection_, id, &title) || !title)
        return "";
    std::string copy = title;
    XFree(title);
    return copy;
}

// Also false when the window has gone, because the attributes call fails then.
bool virtual_display::override_redirect(Window id)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(connection_, id, &attributes) && attributes.override_redirect;
}

// found gets the first top-level window, in stacking order, whose title matches exactly.
bool virtual_display::wait_for_window(const std::string& title, window_box& found,
                                      std::chrono::milliseconds limit)
{
    return eventually(
        [&] {
            for (const window_box& box : top_windows()) {
                if (title_of(box.id) == title) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        limit);
}

// A single check with no waiting; an unmapped window counts as gone.
bool virtual_display::window_gone(const std::string& title)
{
    for (const window_box& box : top_windows()) {
        if (title_of(box.id) == title)
            return false;
    }
    return true;
}

// The first values of the window's _NET_WM_ICON (width, height, then ARGB
// pixels), at most `length` of them; empty when it has none.
std::vector<long> virtual_display::icon_values(Window id, long length)
{
    const Atom icon = XInternAtom(connection_, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Xlib returns format-32 data as an array of long, so each value takes a long even where long
    // is 64 bits, and `count` is the number of values.
    if (XGetWindowProperty(connection_, id, icon, 0, length, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const long* read = reinterpret_cast<const long*>(data);
        values.assign(read, read + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::array<long, 2> virtual_display::icon_size(Window id)
{
    const std::vector<long> values = icon_values(id, 2);
    if (values.size() != 2)
        return {0, 0};
    return {values[0], values[1]};
}

std::vector<unsigned long> virtual_display::icon_pixels(Window id)
{
    // Only an icon whose first image is 32 by 32 is accepted, and then all 2 + 1024 values must
    // arrive. The mask keeps the 32 ARGB bits of each long.
    const long side = 32;
    const std::vector<long> values = icon_values(id, 2 + side * side);
    std::vector<unsigned long> pixels;
    if (values.size() == static_cast<std::size_t>(2 + side * side) && values[0] == side &&
        values[1] == side) {
        for (long i = 0; i < side * side; ++i)
            pixels.push_back(static_cast<unsigned long>(values[2 + static_cast<std::size_t>(i)]) &
                             0xffffffffu);
    }
    return pixels;
}

// Coordinates are screen coordinates, because the image comes from the root window. The fixed
// shifts take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0x336699 gives
// 0x33, 0x66, 0x99.
screen_region virtual_display::grab(int x, int y, int width, int height)
{
    XImage* image = XGetImage(connection_, DefaultRootWindow(connection_), x, y,
                              static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("cannot read the screen");
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
            rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
            rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return screen_region(x, y, width, height, std::move(rgb));
}

// Sends WM_DELETE_WINDOW the way a window manager would; the program decides whether it closes.
void virtual_display::request_close(Window id)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection_, id, False, NoEventMask, &event);
    XFlush(connection_);
}

// The executable becomes the first argument. The program runs in `directory`, and XDG_CONFIG_HOME
// points at the same place.
running_program::running_program(const std::string& executable, const std::string& directory,
                                 const std::string& port, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), executable);
    process_ = child_process(
        child_command(arguments)
            .set("FIXWATCH_COM5", port)
            .set("XDG_CONFIG_HOME", directory)
            .in_directory(directory));
}

int running_program::exit_code(std::chrono::milliseconds limit)
{
    // -1 when the process has not ended within `limit`.
    const std::optional<int> status = process_.wait_for(limit);
    return status ? exit_code_of(*status) : -1;
}

bool virtual_display::wait_for_child(const window_box& window, int width, int height,
                                     window_box& found, std::chrono::milliseconds limit)
{
    return eventually(
        [&] {
            for (const window_box& child : children(window.id)) {
                if (child.width == width && child.height == height) {
                    // The child's offset is added to the parent's position; for a top-level parent
                    // that gives screen coordinates.
                    found = {child.id, window.x + child.x, window.y + child.y, width, height};
                    return true;
                }
            }
            return false;
        },
        limit);
}

bool virtual_display::wait_for_drop_down(int top, window_box& found,
                                         std::chrono::milliseconds limit)
{
    return eventually(
        [&] {
            for (const window_box& shown : top_windows()) {
                // A drop-down is taken to be an override-redirect top-level window wider than one
                // pixel whose top is at or below `top`.
                if (override_redirect(shown.id) && shown.width > 1 && shown.y >= top) {
                    found = shown;
                    return true;
                }
            }
            return false;
        },
        limit);
}

void xdotool(const std::string& arguments)
{
    // The tool's --sync waits for an event that may never come, a focus
    // that no window takes: the test fails then, and does not hang.
    const std::string command = "timeout 20 xdotool " + arguments;
    // Standard error is merged into the captured text so that failures can be reported and
    // BadWindow detected.
    FILE* tool = popen((command + " 2>&1").c_str(), "r");
    if (!tool)
        throw std::runtime_error("cannot start " + command);
    std::string said;
    char chunk[256];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, tool))
        said.append(chunk, read);
    const int status = pclose(tool);
    // timeout exits with 124 when it had to stop the command.
    constexpr int timed_out = 124;
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == timed_out)
        throw std::runtime_error(command + " did not end within 20 s: " + said);
    // A key that closes its window takes the window away before the key's
    // release is sent: an answer from the program, not a failure of the tool.
    const bool window_gone = said.find("BadWindow") != std::string::npos;
    if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !window_gone))
        throw std::runtime_error(command + " failed: " + said);
}

void click_at(int x, int y)
{
    // Not "mousemove --sync": it waits for the pointer to move, and so for
    // ever when the pointer is there already. The server takes the move and
    // the click in the order they are sent.
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// The condition is always tried at least once, and once more after the last sleep even when the
// deadline passed during that sleep.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
