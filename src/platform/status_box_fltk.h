// The status bar's look on the FLTK window layer: a raised strip of one line
// of text. Apart from the window layer, so that a test can draw the text
// expected beside the program's on the same display and compare the two.
#pragma once

#include <string>

#include <FL/Fl_Box.H>

// The strip's height in pixels.
constexpr int status_box_height = 22;

// Makes the strip in the group being built, with its top-left corner at
// (x, y) in that group.
Fl_Box* make_status_box(int x, int y, int width);

// Shows the text, given in UTF-8, as FLTK takes it.
void set_status_text(Fl_Box* box, const std::string& text);
