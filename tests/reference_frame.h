// The frame the program should show, drawn off-screen by the dashboard's own
// code, and how far a frame on screen is from it.
#pragma once

#include <string>
#include <vector>

#include "pages.h"
#include "virtual_display.h"

// A rectangle of a frame in pixels, origin bottom-left as in screen space.
struct box {
    int x;
    int y;
    int width;
    int height;
};

// The frame for a sentence read on a connected port, in a buffer of width by
// height pixels over the whole screen space, as the window's GL context
// stretches it: RGB rows, top row first.
std::vector<unsigned char> reference_frame(const std::string& sentence, int width, int height);

// The page shown after the lines (without their line ends) were read on a
// connected port, in the same form.
std::vector<unsigned char> reference_page(window_page page, const std::vector<std::string>& lines,
                                          int width, int height);

// Share of the pixels in `where` whose colour differs from the reference by
// more than rounding; `shown` is a grab of exactly the reference's size.
double mismatch(const screen_region& shown, const std::vector<unsigned char>& reference,
                const box& where);
double mismatch(const screen_region& shown, const std::vector<unsigned char>& reference);
