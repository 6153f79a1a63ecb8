// The Windows program under Wine on a private X server, for the end-to-end
// tests: COM ports of the prefix mapped to host pseudo-terminals, the
// program started as a user starts it, its window found, its dashboard
// compared with the frame drawn off-screen, its message boxes read.
//
// Wine leaves the caption bar and the frame to a window manager, and there is
// none on the test's X server: the X window shows the menu bar and the client
// area only, and the caption and close box cannot be clicked here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "display_suite.h"
#include "virtual_display.h"
#include "wine_program.h"


// Menu titles on Wine's menu bar, from the window's top-left corner.
constexpr int file_title_x = 14;
constexpr int help_title_x = 157;
constexpr int menu_title_y = 9;

// The text of the message box with the title given, as message_box_text.exe
// reads it from the box in the prefix; empty when there is none.
std::string message_box_text(const std::string& title);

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
    static void forget();
};

// Starts the program and finds its window, each test in a folder of its own.
class wine_app_fixture : public display_suite {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and returns its window once it is on screen. The
    // build's program runs in a directory of its own with the icon file
    // beside it; an installed one as its Start-menu shortcut (the Unix path
    // in FIXWATCH_SHORTCUT) says: that program in that working folder.
    window_box start(const std::vector<std::string>& arguments = {});

    // The part of the client area that the dashboard is drawn in: the child
    // window that Wine makes for the GL context, below the menu bar, once
    // the context exists, less the status bar along its bottom. The window
    // grew by the bar's height beyond its 1000 by 500 at 20, 20, which has
    // equal borders left, right and below.
    window_box client_area(const window_box& window);

    // Opens a menu by its title and clicks the one item of its drop-down.
    void choose_only_item(const window_box& window, int title_x);

    int exit_code();

    // Whether the client area shows the frame drawn off-screen from the
    // sentence, within the time given.
    bool shows(const window_box& area, const std::string& sentence, std::chrono::seconds limit);

    std::string directory_;
    std::unique_ptr<wine_program> program_;
};
