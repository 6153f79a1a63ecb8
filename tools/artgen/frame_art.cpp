// The frame art: the panel that the colour map tints region by region. It is
// drawn in screen units (1000 by 500, y up) on a 1024 by 512 canvas, in greys
// only, so that the tint gives pure greens and reds. Every element lies inside
// the region that colours it; whatever falls where the panel draws nothing is
// cut away at the end.
#include "art.h"
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr double units_per_pixel = 1000.0 / 1024.0;
constexpr double pi = 3.14159265358979323846;

struct unit_rect {
    double x0, y0, x1, y1;
    bool holds(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Where the colour-map panel draws: its regions and the meter column that it
// tints green (the lit bars fall inside these too).
bool panel_draws(double x, double y)
{
    using namespace layout;
    const unit_rect green_column = {meter_left, meter_bottom, meter_left + meter_width,
                                    meter_bottom + meter_pitch * meter_green_patches};
    if (green_column.holds(x, y))
        return true;
    for (const panel_region& region : panel_regions)
        if (unit_rect{region.x, region.y, region.x + region.w, region.y + region.h}.holds(x, y))
            return true;
    return false;
}

// Speed meter geometry: slat i lies in bar i's band; the top two only on the
// right, beside the link lozenge.
constexpr int slat_count = layout::meter_bars;
constexpr double slat_pitch = layout::meter_pitch;
constexpr double slat_base = layout::meter_bottom;
constexpr double meter_left = layout::meter_left;
constexpr double meter_right = layout::meter_left + layout::meter_width;
constexpr double short_slat_left = layout::meter_left + layout::short_bar_inset;

// The ring the art draws round the compass is centred where the element list
// of the art puts it, two units left of the centre the rose turns about.
constexpr double dial_x = 134, dial_y = 319;
constexpr double wings_x = 821, wings_y = 248;

using tracer = std::function<void(cairo_t*)>;

void grey(cairo_t* cr, double level, double alpha = 1)
{
    cairo_set_source_rgba(cr, level / 255, level / 255, level / 255, alpha);
}

void add_grey_stop(cairo_pattern_t* pattern, double offset, double level, double alpha = 1)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, level / 255, level / 255, level / 255,
                                      alpha);
}

void fill_plate_body(cairo_t* cr, const tracer& trace, double bottom, double top, double light,
                     double dark, double alpha)
{
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, 0, bottom);
    add_grey_stop(shade, 0, light, alpha);
    add_grey_stop(shade, 1, dark, alpha);
    trace(cr);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

// A light rim along the upper inside edge and a dark outline.
void paint_plate_edges(cairo_t* cr, const tracer& trace, double alpha)
{
    cairo_save(cr);
    trace(cr);
    cairo_clip(cr);
    cairo_translate(cr, 0, -1.6);
    trace(cr);
    grey(cr, 235, 0.45 * alpha);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_restore(cr);

    trace(cr);
    grey(cr, 10, 0.85 * alpha);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

// A raised plate: a vertical gradient within its edges.
void paint_plate(cairo_t* cr, const tracer& trace, double bottom, double top, double light,
                 double dark, double alpha)
{
    fill_plate_body(cr, trace, bottom, top, light, dark, alpha);
    paint_plate_edges(cr, trace, alpha);
}

// Smoked glass: the map and the target ring show through the body, dimmed,
// while the edges stay crisp. The body's grey is kept low so that the green
// tint does not wash out the white readouts on it.
constexpr double glass_alpha = 0.3;

void paint_glass_plate(cairo_t* cr, const tracer& trace, double bottom, double top)
{
    fill_plate_body(cr, trace, bottom, top, 70, 30, glass_alpha);
    paint_plate_edges(cr, trace, 1.0);
}

// Behind a readout the glass is darker: the ring still shows through, and the
// white text keeps its contrast over land.
constexpr double readout_window_alpha = 0.6;

// A sunken window: dark glass with a shadowed upper edge and a lit lower one.
void paint_window(cairo_t* cr, const tracer& trace, double alpha)
{
    trace(cr);
    grey(cr, 8, alpha);
    cairo_fill(cr);
    cairo_save(cr);
    trace(cr);
    cairo_clip(cr);
    cairo_translate(cr, 0, 1.5);
    trace(cr);
    grey(cr, 200, 0.55);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_restore(cr);
    trace(cr);
    grey(cr, 0, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void rounded_rect(cairo_t* cr, double x0, double y0, double x1, double y1, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, pi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, pi / 2, pi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, pi, 3 * pi / 2);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, 3 * pi / 2, 2 * pi);
    cairo_close_path(cr);
}

// --- The corner console: the dark shape in the top-left corner that holds
// the compass ring, with its upper edge running on along the top as a thin
// curve.

void trace_console(cairo_t* cr)
{
    constexpr double radius = 124;
    const double join_angle = 12 * pi / 180;
    const double jx = dial_x + radius * std::cos(join_angle);
    const double jy = dial_y + radius * std::sin(join_angle);
    cairo_move_to(cr, 0, 500);
    cairo_line_to(cr, 602, 500);
    cairo_curve_to(cr, 540, 494, 420, 490, 340, 489);
    cairo_curve_to(cr, 292, 488, jx - 14, jy + 62, jx, jy);
    cairo_arc_negative(cr, dial_x, dial_y, radius, join_angle, -pi / 2);
    cairo_curve_to(cr, 80, dial_y - radius, 40, 150, 0, 140);
    cairo_close_path(cr);
}

void trace_dial_face(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, dial_x, dial_y, 103, 0, 2 * pi);
}

void trace_dial_ring(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, dial_x, dial_y, 114, 0, 2 * pi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, dial_x, dial_y, 104, 2 * pi, 0);
}

// Ticks engraved in the bezel every 10 degrees, longer every 30, and a
// lubber mark at the top: the heading is read there.
void paint_bezel_graduation(cairo_t* cr)
{
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const bool major = degrees % 30 == 0;
        const double a = degrees * pi / 180, inner = major ? 105.5 : 107.5;
        cairo_move_to(cr, dial_x + inner * std::cos(a), dial_y + inner * std::sin(a));
        cairo_line_to(cr, dial_x + 112.5 * std::cos(a), dial_y + 112.5 * std::sin(a));
        grey(cr, 20, 0.85);
        cairo_set_line_width(cr, major ? 1.4 : 0.8);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, dial_x, dial_y + 103);
    cairo_line_to(cr, dial_x - 5, dial_y + 113.5);
    cairo_line_to(cr, dial_x + 5, dial_y + 113.5);
    cairo_close_path(cr);
    grey(cr, 255);
    cairo_fill_preserve(cr);
    grey(cr, 0, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// A sunken window behind the date and time readouts.
void trace_date_time_window(cairo_t* cr)
{
    rounded_rect(cr, 8, 445, 110, 490, 5);
}

void paint_date_time_window(cairo_t* cr)
{
    paint_window(cr, trace_date_time_window, readout_window_alpha);
}

void paint_console(cairo_t* cr)
{
    paint_glass_plate(cr, trace_console, dial_y - 124, 500);
    // Fine groove that follows the top edge to the end of the curve.
    grey(cr, 190, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, 12, 495);
    cairo_line_to(cr, 330, 495);
    cairo_curve_to(cr, 430, 495, 520, 496.5, 590, 498.5);
    cairo_stroke(cr);

    cairo_pattern_t* face = cairo_pattern_create_radial(dial_x, dial_y, 10, dial_x, dial_y, 104);
    add_grey_stop(face, 0, 30, 0.05);
    add_grey_stop(face, 1, 4, 0.25);
    trace_dial_face(cr);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);

    // The ring is lit from the upper left, like a turned bezel, and tinted
    // glass like the rest: a ring on the bezel still shows.
    constexpr double bezel_alpha = 0.6;
    cairo_pattern_t* bezel =
        cairo_pattern_create_linear(dial_x - 80, dial_y + 80, dial_x + 80, dial_y - 80);
    add_grey_stop(bezel, 0, 235, bezel_alpha);
    add_grey_stop(bezel, 0.5, 150, bezel_alpha);
    add_grey_stop(bezel, 1, 70, bezel_alpha);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    trace_dial_ring(cr);
    cairo_set_source(cr, bezel);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_pattern_destroy(bezel);
    for (const double r : {114.0, 104.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, dial_x, dial_y, r, 0, 2 * pi);
        grey(cr, 0, 0.8);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    paint_bezel_graduation(cr);
    paint_date_time_window(cr);
}

// --- The bell-shaped tab between the dial and the position box.

void trace_bell(cairo_t* cr)
{
    cairo_move_to(cr, 175, 175);
    cairo_curve_to(cr, 222, 177, 218, 285, 260, 285);
    cairo_curve_to(cr, 302, 285, 298, 177, 345, 175);
    cairo_close_path(cr);
}

// --- The position box with the latitude and longitude bars.

void trace_position_box(cairo_t* cr)
{
    rounded_rect(cr, 280, 45, 477.5, 177, 9);
}
void trace_latitude_bar(cairo_t* cr)
{
    rounded_rect(cr, 290, 124, 470, 154, 5);
}
void trace_longitude_bar(cairo_t* cr)
{
    rounded_rect(cr, 290, 64, 470, 94, 5);
}

// A domed rivet head, lit from the upper left.
void paint_rivet(cairo_t* cr, double x, double y)
{
    constexpr double radius = 2.6;
    cairo_pattern_t* dome = cairo_pattern_create_radial(x - 0.8, y + 0.8, 0.3, x, y, radius);
    add_grey_stop(dome, 0, 240);
    add_grey_stop(dome, 1, 70);
    cairo_arc(cr, x, y, radius, 0, 2 * pi);
    cairo_set_source(cr, dome);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(dome);
    grey(cr, 0, 0.8);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

// The groove inside the bell follows its outline at a small distance.
void paint_bell_groove(cairo_t* cr)
{
    cairo_move_to(cr, 196, 181);
    cairo_curve_to(cr, 230, 183, 226, 273, 260, 273);
    cairo_curve_to(cr, 294, 273, 290, 183, 324, 181);
    grey(cr, 0, 0.7);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, 196, 179.8);
    cairo_curve_to(cr, 230, 181.8, 226, 271.8, 260, 271.8);
    cairo_curve_to(cr, 294, 271.8, 290, 181.8, 324, 179.8);
    grey(cr, 200, 0.35);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    paint_rivet(cr, 260, 252);
}

void paint_bell_and_box(cairo_t* cr)
{
    paint_glass_plate(cr, trace_bell, 175, 285);
    paint_bell_groove(cr);
    paint_glass_plate(cr, trace_position_box, 45, 177);
    for (const double x : {287.0, 470.5})
        for (const double y : {53.0, 169.0})
            paint_rivet(cr, x, y);
    paint_window(cr, trace_latitude_bar, readout_window_alpha);
    paint_window(cr, trace_longitude_bar, readout_window_alpha);
}

// --- A dark plate under the two logos at the bottom left, so that they read
// over land and ice alike.

void trace_logo_plate(cairo_t* cr)
{
    rounded_rect(cr, 7, 8, 196, 54, 8);
}

void paint_logo_plate(cairo_t* cr)
{
    paint_plate(cr, trace_logo_plate, 8, 54, 58, 24, 0.92);
}

// --- The link lozenge behind the connection caption.

void trace_lozenge(cairo_t* cr)
{
    cairo_move_to(cr, 377, 437.5);
    cairo_line_to(cr, 395, 423);
    cairo_line_to(cr, 586, 423);
    cairo_line_to(cr, 604, 437.5);
    cairo_line_to(cr, 586, 452);
    cairo_line_to(cr, 395, 452);
    cairo_close_path(cr);
}

void trace_lozenge_window(cairo_t* cr)
{
    cairo_move_to(cr, 386, 437.5);
    cairo_line_to(cr, 399, 427.5);
    cairo_line_to(cr, 582, 427.5);
    cairo_line_to(cr, 595, 437.5);
    cairo_line_to(cr, 582, 447.5);
    cairo_line_to(cr, 399, 447.5);
    cairo_close_path(cr);
}

void paint_lozenge(cairo_t* cr)
{
    // The body is a frame round the window, not under it: the window alone
    // dims the map behind the caption.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fill_plate_body(
        cr,
        [](cairo_t* c) {
            trace_lozenge(c);
            trace_lozenge_window(c);
        },
        423, 452, 215, 120, 0.6);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    paint_plate_edges(cr, trace_lozenge, 1.0);
    paint_window(cr, trace_lozenge_window, readout_window_alpha);
}

// --- The speed meter: a column of slats, clear at the bottom and nearly
// opaque at the top, so that the lit bars build up from faint to solid.

double slat_left(int i)
{
    return i >= slat_count - 2 ? short_slat_left : meter_left;
}

void trace_slat(cairo_t* cr, int i)
{
    const double bottom = slat_base + slat_pitch * i + 2.5;
    rounded_rect(cr, slat_left(i) + 3, bottom, meter_right - 3, bottom + slat_pitch - 5, 3);
}

void trace_meter_back(cairo_t* cr)
{
    const double top_of_long_slats = slat_base + slat_pitch * (slat_count - 2);
    const double top = slat_base + slat_pitch * slat_count;
    cairo_move_to(cr, meter_left, slat_base);
    cairo_line_to(cr, meter_right, slat_base);
    cairo_line_to(cr, meter_right, top);
    cairo_line_to(cr, short_slat_left, top);
    cairo_line_to(cr, short_slat_left, top_of_long_slats);
    cairo_line_to(cr, meter_left, top_of_long_slats);
    cairo_close_path(cr);
}

void trace_meter_rail(cairo_t* cr)
{
    rounded_rect(cr, 657.5, 30, 666.5, 454, 3);
}
void trace_meter_foot(cairo_t* cr)
{
    rounded_rect(cr, 470, 30, 666.5, 44.5, 4);
}

void paint_meter(cairo_t* cr)
{
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, slat_base, 0, 441);
    add_grey_stop(glass, 0, 0, 0.08);
    add_grey_stop(glass, 1, 0, 0.55);
    trace_meter_back(cr);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);

    for (int i = 0; i < slat_count; ++i) {
        // Opacity rises slowly over the lower slats, so that the ring stays
        // visible under the low bars, and steeply towards the top.
        const double opacity = 0.05 + 0.9 * std::pow(double(i) / (slat_count - 1), 2);
        const double bottom = slat_base + slat_pitch * i + 2.5;
        paint_plate(
            cr, [i](cairo_t* c) { trace_slat(c, i); }, bottom, bottom + 14, 240, 165, opacity);
    }
    paint_plate(cr, trace_meter_rail, 30, 454, 200, 90, 1.0);
    paint_plate(cr, trace_meter_foot, 30, 44.5, 150, 60, 1.0);
}

// --- The wings around the hemisphere caption: two concentric broken ovals,
// each broken into four crescents (north, south, west and east), joined by a
// vertical stem. Each crescent tapers to points at both ends.

struct oval_shape {
    double rx, ry, thickness;
};
const oval_shape outer_oval = {87, 181, 9};
const oval_shape inner_oval = {66, 140, 6};

struct angle_span {
    double from, to;  // angles in radians, counter-clockwise from east
};

void trace_crescent(cairo_t* cr, const oval_shape& oval, angle_span span)
{
    constexpr int steps = 64;
    auto point = [&](double t, double side) {
        const double a = span.from + (span.to - span.from) * t;
        const double half = oval.thickness / 2 * std::sin(pi * t);
        // Normal of the ellipse at angle a.
        const double nx = std::cos(a) / oval.rx, ny = std::sin(a) / oval.ry;
        const double n = std::hypot(nx, ny);
        return std::pair<double, double>{wings_x + oval.rx * std::cos(a) + side * half * nx / n,
                                         wings_y + oval.ry * std::sin(a) + side * half * ny / n};
    };
    for (int k = 0; k <= steps; ++k) {
        const auto [x, y] = point(double(k) / steps, 1);
        k == 0 ? cairo_move_to(cr, x, y) : cairo_line_to(cr, x, y);
    }
    for (int k = steps; k >= 0; --k) {
        const auto [x, y] = point(double(k) / steps, -1);
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// The angle on the oval where its height above the centre is dy.
double angle_at_height(const oval_shape& oval, double dy)
{
    return std::asin(dy / oval.ry);
}

// Spans that keep each crescent inside its own region, a few units clear of
// the bands between the regions (y 352 to 355 and 140 to 143).
std::vector<angle_span> quadrant_spans(const oval_shape& oval)
{
    const double north = angle_at_height(oval, 359 - wings_y);
    const double side_top = angle_at_height(oval, 348 - wings_y);
    const double side_bottom = angle_at_height(oval, 147 - wings_y);
    const double south = angle_at_height(oval, 136 - wings_y);
    return {
        {north, pi - north},                // north
        {pi - side_top, pi - side_bottom},  // west
        {pi - south, 2 * pi + south},       // south
        {side_bottom, side_top},            // east
    };
}

void trace_stem(cairo_t* cr, double bottom, double top)
{
    rounded_rect(cr, wings_x - 3.5, bottom, wings_x + 3.5, top, 3.5);
}

void trace_finial(cairo_t* cr, double y, double direction)
{
    cairo_move_to(cr, wings_x, y);
    cairo_line_to(cr, wings_x + 6, y + 8 * direction);
    cairo_line_to(cr, wings_x, y + 16 * direction);
    cairo_line_to(cr, wings_x - 6, y + 8 * direction);
    cairo_close_path(cr);
}

void trace_wings(cairo_t* cr)
{
    for (const oval_shape* oval : {&outer_oval, &inner_oval})
        for (const angle_span& span : quadrant_spans(*oval))
            trace_crescent(cr, *oval, span);
}

void paint_wings(cairo_t* cr)
{
    paint_plate(
        cr, [](cairo_t* c) { trace_stem(c, wings_y + 52, wings_y + outer_oval.ry); }, wings_y + 52,
        wings_y + outer_oval.ry, 210, 120, 1.0);
    paint_plate(
        cr, [](cairo_t* c) { trace_stem(c, wings_y - outer_oval.ry, wings_y - 52); },
        wings_y - outer_oval.ry, wings_y - 52, 210, 120, 1.0);
    paint_plate(
        cr, [](cairo_t* c) { trace_finial(c, wings_y + 38, 1); }, wings_y + 38, wings_y + 54, 235,
        140, 1.0);
    paint_plate(
        cr, [](cairo_t* c) { trace_finial(c, wings_y - 38, -1); }, wings_y - 54, wings_y - 38, 235,
        140, 1.0);
    for (const oval_shape* oval : {&outer_oval, &inner_oval}) {
        for (const angle_span& span : quadrant_spans(*oval)) {
            const tracer crescent = [oval, span](cairo_t* c) { trace_crescent(c, *oval, span); };
            paint_plate(cr, crescent, wings_y - oval->ry, wings_y + oval->ry, 235, 130, 1.0);
        }
    }
}

// --- Soft shadow under all plates, so that the panel stands off the map. The
// meter's glass casts none: its bottom stays nearly clear.

void trace_everything(cairo_t* cr)
{
    trace_console(cr);
    trace_bell(cr);
    trace_position_box(cr);
    trace_logo_plate(cr);
    trace_lozenge(cr);
    trace_meter_rail(cr);
    trace_meter_foot(cr);
    trace_wings(cr);
    trace_stem(cr, wings_y + 52, wings_y + outer_oval.ry);
    trace_stem(cr, wings_y - outer_oval.ry, wings_y - 52);
}

void box_blur_alpha(std::vector<float>& alpha, int width, int height, int radius)
{
    std::vector<float> out(alpha.size());
    for (int pass = 0; pass < 2; ++pass) {
        const bool across = pass == 0;
        const int lines = across ? height : width, length = across ? width : height;
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < length; ++i) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int j = std::min(std::max(i + k, 0), length - 1);
                    sum += across ? alpha[line * width + j] : alpha[j * width + line];
                }
                (across ? out[line * width + i] : out[i * width + line]) = sum / (2 * radius + 1);
            }
        }
        alpha.swap(out);
    }
}

// The shadow would end in a hard edge where the panel stops drawing; it is
// faded out over the last few pixels before every such edge instead.
void fade_towards_gaps(std::vector<float>& alpha, int width, int height)
{
    std::vector<float> inside(alpha.size());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            inside[row * width + column] =
                panel_draws((column + 0.5) * units_per_pixel, 500 - (row + 0.5) * units_per_pixel)
                    ? 1.0f
                    : 0.0f;
    for (int round = 0; round < 3; ++round)
        box_blur_alpha(inside, width, height, 2);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] *= std::max(0.0f, 2 * inside[i] - 1);
}

void set_unit_space(cairo_t* cr)
{
    cairo_translate(cr, 0, map_height);
    cairo_scale(cr, 1 / units_per_pixel, -1 / units_per_pixel);
}

// Coverage of every plate, 0 to 1 per pixel.
std::vector<float> plate_coverage(int width, int height, double shift_x, double shift_y)
{
    image_canvas shape(width, height, CAIRO_FORMAT_A8);
    cairo_t* cr = shape.cr();
    set_unit_space(cr);
    cairo_translate(cr, shift_x, shift_y);
    trace_everything(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<float> coverage(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            coverage[y * width + x] = data[y * stride + x] / 255.0f;
    return coverage;
}

// The plates are glass: a shadow under them would only darken the map that
// should show through.
void clear_under_plates(std::vector<float>& alpha, int width, int height)
{
    const std::vector<float> plates = plate_coverage(width, height, 0, 0);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] *= 1 - plates[i];
}

void paint_shadow(image_canvas& canvas)
{
    const int w = canvas.width(), h = canvas.height();
    std::vector<float> alpha = plate_coverage(w, h, 3, -3);
    for (int round = 0; round < 3; ++round)
        box_blur_alpha(alpha, w, h, 4);
    fade_towards_gaps(alpha, w, h);
    clear_under_plates(alpha, w, h);
    // The blur's outer fringe darkens the map by less than a level; it is
    // cut, so that the map shows untouched there and at least 45 % of the
    // picture stays fully transparent.
    constexpr float faintest_shadow = 0.01f;
    for (float& a : alpha)
        if (a < faintest_shadow)
            a = 0;

    image_canvas blurred(w, h);
    cairo_surface_t* surface = cairo_get_target(blurred.cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(alpha[y * w + x] * 255 + 0.5f);
            const std::uint32_t argb = a << 24;
            std::memcpy(data + y * stride + x * 4, &argb, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_set_source_surface(canvas.cr(), surface, 0, 0);
    cairo_paint_with_alpha(canvas.cr(), 0.6);
}

// Pixels whose centre lies where the panel draws nothing are cleared.
void clear_outside_panel(image_canvas& canvas)
{
    cairo_surface_t* surface = cairo_get_target(canvas.cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < canvas.height(); ++row) {
        for (int column = 0; column < canvas.width(); ++column) {
            const double x = (column + 0.5) * units_per_pixel;
            const double y = 500 - (row + 0.5) * units_per_pixel;
            if (!panel_draws(x, y))
                std::memset(data + row * stride + column * 4, 0, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace

std::unique_ptr<image_canvas> draw_frame_art()
{
    auto canvas = std::make_unique<image_canvas>(map_width, map_height);
    paint_shadow(*canvas);
    cairo_t* cr = canvas->cr();
    set_unit_space(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint_console(cr);
    paint_bell_and_box(cr);
    paint_logo_plate(cr);
    paint_meter(cr);
    paint_lozenge(cr);
    paint_wings(cr);
    clear_outside_panel(*canvas);
    return canvas;
}
