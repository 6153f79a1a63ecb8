// The font strip: 128 cells of 16 by 16 pixels, cell k holding the character
// 32 + k, rendered with FreeType from a monospace face. Text advances by 8
// pixels, so each glyph sits at the left of its cell: capitals and digits on
// rows 2 to 11 (baseline under row 11), descenders down to row 14.
#include "art.h"
#include "layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int cell = layout::glyph_cell;
constexpr int cells = layout::font_strip_width / layout::glyph_cell;
constexpr int first_code = layout::first_glyph_code;
constexpr int last_code = 126;
constexpr int baseline_row = 12;
constexpr int last_ink_column = 9;
constexpr int last_descender_row = 14;
// DejaVu Sans Mono at this size has capitals 10 pixels tall; its advance of
// 8.4 pixels keeps even the widest glyphs within the first ten columns.
constexpr int pixel_size = 14;

// Copies a rendered glyph into its cell as alpha over white, keeping it in the
// columns the text layout leaves it.
void place_glyph(unsigned char* data, int stride, int cell_index, const FT_GlyphSlot glyph)
{
    const FT_Bitmap& bitmap = glyph->bitmap;
    int left = std::max(glyph->bitmap_left, 0);
    left = std::min(left, std::max(0, last_ink_column + 1 - static_cast<int>(bitmap.width)));
    // The few glyphs that reach lower than the descenders (underscore, bar)
    // are lifted to end on the last descender row.
    const int top = std::min(baseline_row - glyph->bitmap_top,
                             last_descender_row + 1 - static_cast<int>(bitmap.rows));
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= cell)
            continue;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            if (x > last_ink_column)
                continue;
            const std::uint32_t a = bitmap.buffer[row * bitmap.pitch + column];
            // Premultiplied white: every colour channel equals alpha.
            const std::uint32_t argb = a << 24 | a << 16 | a << 8 | a;
            std::memcpy(data + y * stride + (cell_index * cell + x) * 4, &argb, 4);
        }
    }
}

}  // namespace

std::unique_ptr<image_canvas> draw_font_strip(const font_set& fonts)
{
    auto canvas = std::make_unique<image_canvas>(cells * cell, cell);
    FT_Face face = fonts.mono();
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0)
        throw std::runtime_error("cannot size the monospace face");
    cairo_surface_t* surface = cairo_get_target(canvas->cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int code = first_code + 1; code <= last_code; ++code) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            throw std::runtime_error("cannot render character " + std::to_string(code));
        place_glyph(data, stride, code - first_code, face->glyph);
    }
    cairo_surface_mark_dirty(surface);
    return canvas;
}
