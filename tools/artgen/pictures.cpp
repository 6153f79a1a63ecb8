// The small pictures: compass rose, needle, captions, logos and the target
// marker. White where the dashboard tints them, on transparent.
#include "art.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

void white(cairo_t* cr, double alpha = 1)
{
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
}

// The blue of both logos.
void logo_blue(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 51 / 255.0, 128 / 255.0, 1.0);
}

double text_width(cairo_t* cr, cairo_font_face_t* face, double size, const std::string& text)
{
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// A box blur of the alpha channel, three times over: close to a Gaussian.
void soften(image_canvas& canvas, int radius)
{
    cairo_surface_t* surface = cairo_get_target(canvas.cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int w = canvas.width(), h = canvas.height();
    std::vector<float> alpha(static_cast<std::size_t>(w) * h), out(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[y * w + x] = data[y * stride + x * 4 + 3];
    for (int round = 0; round < 3; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            const bool across = pass == 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const int sx = across ? std::min(std::max(x + k, 0), w - 1) : x;
                        const int sy = across ? y : std::min(std::max(y + k, 0), h - 1);
                        sum += alpha[sy * w + sx];
                    }
                    out[y * w + x] = sum / (2 * radius + 1);
                }
            }
            alpha.swap(out);
        }
    }
    // Black shadow: premultiplied colour stays zero, only alpha changes.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t argb = static_cast<std::uint32_t>(alpha[y * w + x] + 0.5f) << 24;
            std::memcpy(data + y * stride + x * 4, &argb, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void trace_needle(cairo_t* cr)
{
    constexpr double x = 64, tip = 16, head_base = 42, pivot = 102;
    cairo_move_to(cr, x, tip);
    cairo_line_to(cr, x + 8.5, head_base);
    cairo_line_to(cr, x + 2.6, head_base - 3);
    cairo_line_to(cr, x + 2.6, pivot - 8);
    cairo_line_to(cr, x - 2.6, pivot - 8);
    cairo_line_to(cr, x - 2.6, head_base - 3);
    cairo_line_to(cr, x - 8.5, head_base);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, pivot, 9.5, 0, 2 * pi);
}

}  // namespace

std::unique_ptr<image_canvas> draw_compass_rose(const font_set& fonts)
{
    auto canvas = std::make_unique<image_canvas>(256, 256);
    cairo_t* cr = canvas->cr();
    cairo_translate(cr, 128, 128);
    for (int point = 0; point < 8; ++point) {
        const bool cardinal = point % 2 == 0;
        cairo_save(cr);
        cairo_rotate(cr, point * pi / 4);
        cairo_move_to(cr, 0, cardinal ? -100 : -106);
        cairo_line_to(cr, 0, -120);
        cairo_set_line_width(cr, cardinal ? 4 : 2.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        white(cr);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    const char* letters[] = {"N", "E", "S", "W"};
    for (int quarter = 0; quarter < 4; ++quarter) {
        cairo_save(cr);
        cairo_rotate(cr, quarter * pi / 2);
        white(cr);
        centred_text(cr, fonts.sans_bold(), 30, 0, -70, letters[quarter]);
        cairo_restore(cr);
    }
    return canvas;
}

std::unique_ptr<image_canvas> draw_needle()
{
    image_canvas shadow(128, 128);
    trace_needle(shadow.cr());
    cairo_set_source_rgba(shadow.cr(), 0, 0, 0, 1);
    cairo_set_line_width(shadow.cr(), 3);
    cairo_stroke_preserve(shadow.cr());
    cairo_fill(shadow.cr());
    soften(shadow, 2);

    auto canvas = std::make_unique<image_canvas>(128, 128);
    cairo_t* cr = canvas->cr();
    cairo_set_source_surface(cr, cairo_get_target(shadow.cr()), 0, 0);
    cairo_paint_with_alpha(cr, 0.75);
    trace_needle(cr);
    white(cr);
    cairo_fill(cr);
    // A small dark hub in the disc: the pin the needle turns on.
    cairo_arc(cr, 64, 102, 3, 0, 2 * pi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    return canvas;
}

std::unique_ptr<image_canvas> draw_caption(const font_set& fonts, const std::string& text)
{
    auto canvas = std::make_unique<image_canvas>(128, 16);
    white(canvas->cr());
    centred_text(canvas->cr(), fonts.sans_bold(), 12, 64, 12, text);
    return canvas;
}

std::unique_ptr<image_canvas> draw_hemisphere_caption(const font_set& fonts,
                                                      const std::string& latitude,
                                                      const std::string& longitude)
{
    auto canvas = std::make_unique<image_canvas>(128, 64);
    cairo_t* cr = canvas->cr();
    white(cr);
    centred_text(cr, fonts.sans_bold(), 14, 64, 17, latitude + " &");
    centred_text(cr, fonts.sans_bold(), 14, 64, 36, longitude);
    centred_text(cr, fonts.sans_bold(), 14, 64, 55, "Hemispheres");
    return canvas;
}

// The rune of the wireless logo, drawn as strokes: a stave with two
// arrowheads folded back across it.
std::unique_ptr<image_canvas> draw_wireless_logo(const font_set& fonts)
{
    auto canvas = std::make_unique<image_canvas>(128, 32);
    cairo_t* cr = canvas->cr();
    constexpr double cx = 12.5, cy = 16;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 10.5, 15);
    cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
    cairo_restore(cr);
    logo_blue(cr);
    cairo_fill(cr);

    cairo_move_to(cr, cx - 5.5, cy - 5.5);
    cairo_line_to(cr, cx + 5, cy + 5.5);
    cairo_line_to(cr, cx, cy + 10.5);
    cairo_line_to(cr, cx, cy - 10.5);
    cairo_line_to(cr, cx + 5, cy - 5.5);
    cairo_line_to(cr, cx - 5.5, cy + 5.5);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    const std::string word = "Bluetooth";
    double size = 17;
    while (text_width(cr, fonts.sans_bold(), size, word) > 88)
        size -= 0.5;
    const double word_width = text_width(cr, fonts.sans_bold(), size, word);
    white(cr);
    centred_text(cr, fonts.sans_bold(), size, 28 + word_width / 2, 22, word);
    centred_text(cr, fonts.sans(), 8, 28 + word_width + 5, 14, "\u2122");
    return canvas;
}

std::unique_ptr<image_canvas> draw_nmea_logo(const font_set& fonts)
{
    auto canvas = std::make_unique<image_canvas>(32, 32);
    cairo_t* cr = canvas->cr();
    cairo_push_group(cr);
    logo_blue(cr);
    // Inset so that the picture's corners stay clear.
    constexpr double inset = 2.5, radius = 3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 32 - inset - radius, inset + radius, radius, -pi / 2, 0);
    cairo_arc(cr, 32 - inset - radius, 32 - inset - radius, radius, 0, pi / 2);
    cairo_arc(cr, inset + radius, 32 - inset - radius, radius, pi / 2, pi);
    cairo_arc(cr, inset + radius, inset + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    centred_text(cr, fonts.sans_bold(), 10.5, 16, 14, "NM");
    centred_text(cr, fonts.sans_bold(), 10.5, 16, 26, "EA");
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 200 / 255.0);
    return canvas;
}

// Two soft rings and a dot, as a radial profile of white.
std::unique_ptr<image_canvas> draw_target()
{
    auto canvas = std::make_unique<image_canvas>(32, 32);
    cairo_t* cr = canvas->cr();
    struct ring_stop {
        double radius, alpha;
    };
    const ring_stop profile[] = {{0, 1},   {1.8, 1},  {3.4, 0},  {5.2, 0},  {6.8, 1},  {7.6, 1},
                                 {9.2, 0}, {10.6, 0}, {12.2, 1}, {13.0, 1}, {14.6, 0}, {16, 0}};
    cairo_pattern_t* rings = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
    for (const ring_stop& stop : profile)
        cairo_pattern_add_color_stop_rgba(rings, stop.radius / 16, 1, 1, 1, stop.alpha);
    cairo_set_source(cr, rings);
    cairo_arc(cr, 16, 16, 16, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(rings);
    return canvas;
}
