// The window icon: a tern in flight on a round patch of sky, and the .ico
// container that holds it as one 32-bit bitmap (colour rows bottom up, then
// the one-bit transparency mask).
#include "art.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr double pi = 3.14159265358979323846;

void trace_tern(cairo_t* cr)
{
    // Long, narrow wings bent at the wrist, raised in the downstroke.
    cairo_move_to(cr, 52, 52);
    cairo_curve_to(cr, 40, 38, 22, 26, 4, 20);
    cairo_curve_to(cr, 18, 34, 28, 48, 42, 61);
    cairo_close_path(cr);
    cairo_move_to(cr, 54, 51);
    cairo_curve_to(cr, 64, 34, 74, 20, 93, 8);
    cairo_curve_to(cr, 84, 28, 76, 44, 64, 57);
    cairo_close_path(cr);
    // Slim body from the head down to the forked tail.
    cairo_move_to(cr, 76, 45);
    cairo_curve_to(cr, 64, 43, 46, 50, 34, 60);
    cairo_line_to(cr, 12, 74);
    cairo_line_to(cr, 31, 67);
    cairo_line_to(cr, 18, 86);
    cairo_line_to(cr, 40, 66);
    cairo_curve_to(cr, 52, 60, 66, 57, 76, 53);
    cairo_close_path(cr);
}

}  // namespace

std::unique_ptr<image_canvas> draw_tern(int size)
{
    auto canvas = std::make_unique<image_canvas>(size, size);
    cairo_t* cr = canvas->cr();
    cairo_scale(cr, size / 100.0, size / 100.0);

    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 100);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.50, 0.75, 0.95);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.10, 0.33, 0.66);
    cairo_arc(cr, 50, 50, 48, 0, 2 * pi);
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    cairo_set_source_rgba(cr, 0.03, 0.12, 0.30, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);

    trace_tern(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.10, 0.20, 0.35, 0.7);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Black cap and the orange-red bill.
    cairo_arc(cr, 71, 48, 4.5, pi, 2 * pi);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_fill(cr);
    cairo_move_to(cr, 74, 46);
    cairo_line_to(cr, 88, 52);
    cairo_line_to(cr, 74, 51);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.95, 0.35, 0.10);
    cairo_fill(cr);
    return canvas;
}

namespace {

void put_u16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

}  // namespace

void save_icon(const image_canvas& canvas, const std::string& path)
{
    const int size = canvas.width();
    const std::vector<std::uint8_t> rgba = canvas.straight_rgba();
    const int mask_row_bytes = (size + 31) / 32 * 4;
    const std::uint32_t bitmap_bytes = 40 + size * size * 4 + mask_row_bytes * size;

    std::vector<std::uint8_t> out;
    put_u16(out, 0);  // reserved
    put_u16(out, 1);  // icon
    put_u16(out, 1);  // one image
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(0);  // no palette
    out.push_back(0);
    put_u16(out, 1);   // planes
    put_u16(out, 32);  // bits per pixel
    put_u32(out, bitmap_bytes);
    put_u32(out, 22);  // offset of the bitmap

    put_u32(out, 40);
    put_u32(out, size);
    put_u32(out, size * 2);  // colour rows and mask rows together
    put_u16(out, 1);
    put_u16(out, 32);
    for (int field = 0; field < 6; ++field)
        put_u32(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* px = &rgba[(y * size + x) * 4];
            out.insert(out.end(), {px[2], px[1], px[0], px[3]});
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(mask_row_bytes, 0);
        for (int x = 0; x < size; ++x)
            if (rgba[(y * size + x) * 4 + 3] == 0)
                row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}
