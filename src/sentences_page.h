// The Sentences page: the last lines received, newest at the bottom, those
// dropped in red with the reason. The raw console that people otherwise
// open a terminal program for, drawn in the dashboard's screen space and
// look.
#pragma once

#include <cstddef>
#include <string>

#include "gps.h"
#include "textures.h"

// Draws the page from the receiver's log of lines and its link figures.
// Needs the fixed GL state of the dashboard and leaves it, the current
// colour and the bound texture as it found them.
void draw_sentences_page(textures& tex, const gps_device& receiver);

namespace sentence_rows {
// The newest line's text sits here; each older one a pitch higher.
constexpr float newest_y = 66;
constexpr float pitch = 19;
constexpr float reason_x = 26;
constexpr float text_x = 114;
// What fits between text_x and the window's right edge; longer lines end
// in a mark that says so.
constexpr std::size_t widest_text = 106;
}  // namespace sentence_rows

// A line as the page shows it: escaped, and cut to the width of the page.
std::string shown_text(const std::string& line);
