#include "gui.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "layout.h"
#include "platform/gl_api.h"
#include "satellites_page.h"
#include "sentences_page.h"

namespace {

using layout::screen_height;
using layout::screen_width;

// The map over screen space: 360 degrees of longitude span the width and 180
// degrees of latitude the height, on one scale.
constexpr float units_per_degree = 1000.0f / 360.0f;
constexpr double minutes_per_degree = 60;

// The map picture is drawn so that longitude 0 and the equator put the
// ring's corner here (before the horizontal mirror below).
constexpr float marker_offset_x = -52;
constexpr float marker_offset_y = 240;
constexpr float marker_size = 32;

// The scale that brings the compass's 1024-unit artwork grid down to the
// 1000-unit screen.
constexpr float dial_scale = 1000.0f / 1024.0f;

struct rectangle {
    float x;
    float y;
    float w;
    float h;
};

constexpr rectangle whole_screen = {0, 0, screen_width, screen_height};
constexpr rectangle link_caption = {426, 429, 128, 16};
constexpr rectangle hemisphere_caption = {758, 216, 128, 64};
constexpr rectangle compass_rose = {-110, -110, 220, 220};
// The needle's pivot disc sits 64 units from its left edge and 25 above its
// foot, so the dial's centre lands on it.
constexpr rectangle needle = {-64, -25, 128, 128};
constexpr rectangle wordmark_logo = {15, 15, 128, 32};
constexpr rectangle nmea_logo = {155, 15, 32, 32};

// Indexed [north][west].
textures::TextureImage textures::*const hemisphere_pictures[2][2] = {
    {&textures::tex_hse, &textures::tex_hsw},
    {&textures::tex_hne, &textures::tex_hnw},
};

struct readout {
    std::int32_t x;
    std::int32_t y;
    std::string (*text)(const gps_device& fix);
};

const readout readouts[] = {
    {15, 470, [](const gps_device& fix) { return fix.day + "/" + fix.month + "/" + fix.year; }},
    {15, 450,
     [](const gps_device& fix) { return fix.hours + ":" + fix.minutes + ":" + fix.seconds; }},
    {300, 131,
     [](const gps_device& fix) {
         return "Latitude: " + fix.lat_degrees + ":" + fix.lat_minutes + "." + fix.lat_tenths;
     }},
    {300, 71,
     [](const gps_device& fix) {
         return "Longitude: " + fix.lon_degrees + ":" + fix.lon_minutes + "." + fix.lon_tenths;
     }},
    {537, 250, [](const gps_device& fix) { return fix.kn_text + " kn"; }},
    {537, 230, [](const gps_device& fix) { return fix.kph_text + " kph"; }},
    {537, 210, [](const gps_device& fix) { return fix.mph_text + " mph"; }},
};

constexpr std::int32_t course_text_y = 290;
constexpr float course_text_centre_left = 130;

// A text's leading number, 0 when it has none. "nan" and "inf" are not
// positions: they count as no number rather than pushing the ring off into
// coordinates that cannot be drawn.
double position_value(const std::string& text)
{
    const double value = std::atof(text.c_str());
    return std::isfinite(value) ? value : 0;
}

// Degrees and whole minutes as map units, rounded to single precision.
float map_units(const std::string& degrees, const std::string& minutes)
{
    return static_cast<float>(
        (position_value(degrees) + position_value(minutes) / minutes_per_degree) *
        units_per_degree);
}

void show(textures& tex, const textures::TextureImage& picture, const rectangle& where)
{
    tex.showPic(picture.tex_id, where.x, where.y, where.w, where.h);
}

void draw_map(textures& tex)
{
    glColor4f(1, 1, 1, 1);
    show(tex, tex.tex_map, whole_screen);
}

void draw_marker(textures& tex, const gps_device& fix)
{
    const marker_corner corner = marker_position(fix.lon_degrees, fix.lon_minutes, fix.lat_degrees,
                                                 fix.lat_minutes, fix.north, fix.west);
    glColor4f(1, 0, 0, 1);
    tex.showPic(tex.tex_tgt.tex_id, corner.x, corner.y, marker_size, marker_size);
}

void draw_panel(textures& tex, const gps_device& fix)
{
    tex.showPicOverColourmap(tex.tex_out.tex_id, whole_screen.x, whole_screen.y, whole_screen.w,
                             whole_screen.h, fix.connected, fix.north, fix.west,
                             meter_level(fix.speed_kn));
}

// The rose and the red needle turn with the course; the white needle stays
// upright and marks the direction of travel at the top of the dial.
void draw_compass(textures& tex, float course)
{
    glTranslatef(layout::dial_centre_x, layout::dial_centre_y, 0);
    glScalef(dial_scale, dial_scale, 0);
    glRotatef(course, 0, 0, 1);
    show(tex, tex.tex_cps, compass_rose);
    glRotatef(-course, 0, 0, 1);
    show(tex, tex.tex_ned, needle);
    glRotatef(course, 0, 0, 1);
    glColor4f(1, 0, 0, 1);
    show(tex, tex.tex_ned, needle);
    glColor4f(1, 1, 1, 1);
}

void draw_captions_and_compass(textures& tex, const gps_device& fix)
{
    glPushMatrix();
    glColor4f(1, 1, 1, 1);
    show(tex, fix.connected ? tex.tex_con : tex.tex_dis, link_caption);
    show(tex, tex.*hemisphere_pictures[fix.north][fix.west], hemisphere_caption);
    draw_compass(tex, fix.course);
    glPopMatrix();
}

void draw_readouts(textures& tex, const gps_device& fix)
{
    for (const readout& line : readouts)
        tex.showTxt(line.x, line.y, line.text(fix));
    tex.showTxt(course_text_x(fix.course_text), course_text_y, fix.course_text);
}

void draw_logos(textures& tex)
{
    show(tex, tex.tex_blt, wordmark_logo);
    show(tex, tex.tex_nme, nmea_logo);
}

}  // namespace

gui::gui() : gps(new gps_device("\\\\.\\COM5", "\\\\.\\COM6")) {}

gui::gui(const gps_source& source) : gps(new gps_device(source)) {}

void gui::draw()
{
    gps->gps_update();
    draw_layers();
}

void gui::draw_layers()
{
    glPushMatrix();
    draw_map(tex);
    draw_marker(tex, *gps);
    draw_panel(tex, *gps);
    draw_captions_and_compass(tex, *gps);
    draw_readouts(tex, *gps);
    draw_logos(tex);
    glPopMatrix();
}

void gui::draw_page(std::chrono::steady_clock::time_point now)
{
    switch (shown) {
    case window_page::dashboard:
        draw_layers();
        break;
    case window_page::satellites:
        draw_satellites_page(tex, *gps, now);
        break;
    case window_page::sentences:
        draw_sentences_page(tex, *gps);
        break;
    }
}

marker_corner marker_position(const std::string& lon_degrees, const std::string& lon_minutes,
                              const std::string& lat_degrees, const std::string& lat_minutes,
                              bool north, bool west)
{
    float lambda = map_units(lon_degrees, lon_minutes);
    float phi = map_units(lat_degrees, lat_minutes);
    if (!north)
        phi = -phi;
    if (!west)
        lambda = -lambda;
    float x = lambda + marker_offset_x;
    float y = phi + marker_offset_y;
    if (x < 0)
        x += screen_width;
    if (x > screen_width)
        x -= screen_width;
    if (y < 0)
        y += screen_height;
    if (y > screen_height)
        y -= screen_height;
    // x has so far been measured from the map's right edge.
    return {screen_width - x, y};
}

std::int32_t meter_level(float speed_kn)
{
    // Speeds read from a damaged sentence can be huge or not a number; they
    // saturate instead of overflowing the conversion.
    constexpr float int32_limit = 2147483648.0f;
    if (std::isnan(speed_kn))
        return 0;
    if (speed_kn >= int32_limit)
        return std::numeric_limits<std::int32_t>::max();
    if (speed_kn <= -int32_limit)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(speed_kn);
}

int course_text_x(const std::string& course_text)
{
    const float characters = static_cast<float>(course_text.size());
    const float left = course_text_centre_left - (characters - 1) * layout::glyph_advance / 2;
    return static_cast<int>(left);
}
