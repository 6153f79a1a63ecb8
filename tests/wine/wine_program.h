// The Windows program under Wine as the end-to-end tests run it: its COM
// port mapped to a pseudo-terminal on the host, the program as a process of
// its own, the keys sent to its window, and the output of a helper program
// that reads something back from the prefix.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "com_port_link.h"
#include "virtual_display.h"

extern const char wine[];
// The title of the program's window and of its message boxes.
extern const char main_title[];

class wine_program {
public:
    wine_program(const std::string& program, const std::string& directory,
                 const std::vector<std::string>& arguments = {});

    // The exit code once the program has ended by itself, -1 if it has not
    // ended within the limit.
    int exit_code(std::chrono::milliseconds limit);

private:
    child_process process_;
};

// The part of the client area that the dashboard is drawn in: the child
// window that Wine makes for the GL context, below the menu bar, once the
// context exists, less the status bar along its bottom. The window grew by
// the bar's height beyond its 1000 by 500 at 20, 20, which has equal
// borders left, right and below.
window_box dashboard_area(virtual_display& display, const window_box& window);

// Without a window manager nobody gives a window the focus: the test does,
// as a click on it would.
void press_key(Window window, const std::string& key);

// What the Windows program writes on its standard output, run with the one
// argument given.
std::string output_of_windows_program(const std::string& program, const std::string& argument);
