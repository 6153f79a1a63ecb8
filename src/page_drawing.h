// What the Satellites and Sentences pages are drawn with, beside the
// dashboard's own primitives: the dashboard's world map dimmed as their
// backdrop, glass plates and sunken windows cut from its frame art, plain
// shapes for the sky plot and the signal bars, and text in a colour.
// Everything is in screen units and runs on the thread that owns the GL
// context, inside one frame.
#pragma once

#include <cstddef>
#include <string>

#include "textures.h"

namespace page {

struct box {
    float x, y, w, h;
};

struct colour {
    float r, g, b;
};

// The dashboard's green and white. Its red is lightened here a little, so
// that red text reads as well as white on the dark glass.
constexpr colour green = {0, 1, 0};
constexpr colour red = {1, 0.3f, 0.25f};
constexpr colour white = {1, 1, 1};
// Labels and other secondary text: a pale green that stays readable on the
// green glass but gives way to the white values.
constexpr colour label = {0.62f, 0.85f, 0.62f};

// A page changes the current colour, texturing and the bound texture, and
// may move the model-view matrix; this puts all of them back as the page
// found them, whatever the caller had set.
class kept_gl_state {
public:
    kept_gl_state();
    ~kept_gl_state();
    kept_gl_state(const kept_gl_state&) = delete;
    kept_gl_state& operator=(const kept_gl_state&) = delete;
};

// The world map over the whole screen, dimmed so that the plates over it
// read as the dashboard's do.
void draw_backdrop(textures& tex);

// A glass plate with a rivet in each corner, green as the dashboard's
// position box, which it is cut from.
void draw_plate(textures& tex, const box& where);
// A dark sunken window, as behind the dashboard's latitude and longitude.
void draw_window(textures& tex, const box& where);

// Untextured shapes; the edges of discs and rings fade over one unit, so
// they are smooth without multisampling.
void fill_box(const box& where, const colour& c, float alpha = 1);
void outline_box(const box& where, float thickness, const colour& c);
void fill_disc(float x, float y, float radius, const colour& c, float alpha = 1);
void draw_ring(float x, float y, float radius, float width, const colour& c, float alpha = 1);

// Text in the dashboard's font, in a colour; text_right ends at x.
void text(textures& tex, float x, float y, const std::string& line, const colour& c);
void text_right(textures& tex, float x, float y, const std::string& line, const colour& c);
// Where a text of that many characters starts so that its ink is centred
// on x.
float centred_text_left(float x, std::size_t characters);

}  // namespace page
