// A one-line status bar along the bottom of the window: on Windows the
// common controls' status window, elsewhere the window layer's own. The
// window grows by the bar's height, so that the area above it keeps the
// size it had.
#pragma once

#include <string>

#include "platform/window_api.h"

HWND create_status_bar(HWND window);

// How many rows at the bottom of the window's client area the bar covers.
int status_bar_cover(HWND bar);

// Shows the text, given in UTF-8.
void show_status(HWND bar, const std::string& text);
