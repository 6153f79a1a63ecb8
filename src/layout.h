// The dashboard's layout in screen units (1000 by 500, origin bottom-left):
// the colour-map panel's regions, the speed meter, the font strip's cells and
// the compass dial. The drawing and the art generator both read it, so the art
// lies where the panel tints it.
#pragma once

namespace layout {

// The drawing's coordinate space. The window's drawing area has the same size
// in pixels, so one unit is one pixel.
constexpr int screen_width = 1000;
constexpr int screen_height = 500;

// Where a panel region takes its colour from.
enum class tint { keep, green, link, north, south, west, east };

struct panel_region {
    float x, y, w, h;
    tint colour;
};

// The frame art's regions, drawn in this order; together with the meter they
// leave the map visible wherever the art has nothing to show.
constexpr panel_region panel_regions[] = {
    {369, 421, 237, 35, tint::link},    // link lozenge
    {0, 0, 369, 500, tint::green},      // left block
    {369, 456, 237, 44, tint::keep},    // above the lozenge
    {369, 0, 109, 421, tint::keep},     // centre-left block
    {478, 0, 190, 46, tint::keep},      // under the meter
    {478, 366, 190, 55, tint::keep},    // meter head
    {656, 46, 12, 320, tint::keep},     // meter right edge
    {606, 421, 62, 35, tint::keep},     // right of the lozenge
    {716, 355, 210, 128, tint::north},  // north wings
    {813, 250, 16, 105, tint::keep},    // upper stem
    {716, 143, 97, 209, tint::west},    // west wings
    {829, 143, 97, 209, tint::east},    // east wings
    {716, 30, 210, 110, tint::south},   // south wings
    {813, 140, 16, 105, tint::keep},    // lower stem
};

// The speed meter: bar i, one per knot, lies in the band
// meter_bottom + meter_pitch * i, where the art draws slat i for it. The
// panel first tints the column's lower part green, one patch per band.
constexpr float meter_left = 478;
constexpr float meter_width = 179;
constexpr float meter_bottom = 61;
constexpr float meter_pitch = 19;
constexpr int meter_bars = 20;
constexpr int meter_green_patches = 16;
// The two top bars light only the right-hand part, beside the link lozenge.
constexpr int first_short_bar = 18;
constexpr float short_bar_inset = 130;

// The font strip: 128 cells of 16 by 16 in one row, cell k showing code
// 32 + k; text advances half a cell per character.
constexpr int glyph_cell = 16;
constexpr int glyph_advance = glyph_cell / 2;
constexpr int font_strip_width = 2048;
constexpr int first_glyph_code = 32;

// The compass dial's centre, about which the rose and the needles turn.
constexpr float dial_centre_x = 136;
constexpr float dial_centre_y = 319;

}  // namespace layout
