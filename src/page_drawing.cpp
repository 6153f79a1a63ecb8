#include "page_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout.h"
#include "platform/gl_api.h"

namespace page {

namespace {

constexpr float pi = 3.14159265358979f;

// The map behind the pages, darker than on the dashboard: there it is the
// picture, here the ground the plates stand on.
constexpr float backdrop_brightness = 0.45f;

// A picture of the frame art cut into nine cells: the corners drawn at
// their own size, the edges and the middle stretched from plain bands of
// it. All in screen units of the art as the dashboard draws it (the whole
// picture over the whole screen).
struct art_slices {
    float left, bottom, right, top;  // the element's outline
    float corner;                    // corner cells, square
    float band_x0, band_x1;          // a plain band across the middle, between its fittings
    float band_y0, band_y1;
};

// The position box (x 280 to 477.5, y 45 to 177, rivets 7 to 8 units in
// from its corners), and the band between its two readout windows.
constexpr art_slices plate_art = {279.5f, 44.5f, 478, 177.5f, 16, 300, 458, 98, 120};
// The latitude window inside it (x 290 to 470, y 124 to 154, rounded by 5).
constexpr art_slices window_art = {289.5f, 123.5f, 470.5f, 154.5f, 8, 300, 460, 135, 143};

float art_s(float x)
{
    return x / layout::screen_width;
}

// The art's first row is at the top of the screen.
float art_t(float y)
{
    return 1 - y / layout::screen_height;
}

// One cell: the art's rectangle [sx0, sx1] by [sy0, sy1] over the screen's
// [x0, x1] by [y0, y1], vertices in the dashboard's order.
void art_cell(float sx0, float sy0, float sx1, float sy1, float x0, float y0, float x1, float y1)
{
    glTexCoord2f(art_s(sx1), art_t(sy1));
    glVertex2f(x1, y1);
    glTexCoord2f(art_s(sx0), art_t(sy1));
    glVertex2f(x0, y1);
    glTexCoord2f(art_s(sx0), art_t(sy0));
    glVertex2f(x0, y0);
    glTexCoord2f(art_s(sx1), art_t(sy0));
    glVertex2f(x1, y0);
}

void draw_sliced(textures& tex, const art_slices& art, const box& where)
{
    const float c = art.corner;
    // Source and target edges of the three columns and three rows.
    const float source_x[4] = {art.left, art.left + c, art.right - c, art.right};
    const float source_band_x[4] = {art.left, art.band_x0, art.band_x1, art.right};
    const float source_y[4] = {art.bottom, art.bottom + c, art.top - c, art.top};
    const float source_band_y[4] = {art.bottom, art.band_y0, art.band_y1, art.top};
    const float target_x[4] = {where.x, where.x + c, where.x + where.w - c, where.x + where.w};
    const float target_y[4] = {where.y, where.y + c, where.y + where.h - c, where.y + where.h};

    glColor4f(green.r, green.g, green.b, 1);
    glBindTexture(GL_TEXTURE_2D, tex.tex_out.tex_id);
    glBegin(GL_QUADS);
    for (int row = 0; row < 3; ++row) {
        // The middle row and column come from the plain bands.
        const float* sy = row == 1 ? source_band_y : source_y;
        for (int column = 0; column < 3; ++column) {
            const float* sx = column == 1 ? source_band_x : source_x;
            art_cell(sx[column], sy[row], sx[column + 1], sy[row + 1], target_x[column],
                     target_y[row], target_x[column + 1], target_y[row + 1]);
        }
    }
    glEnd();
}

// Enough segments that a circle's chords stay within a tenth of a unit.
int segments_for(float radius)
{
    return std::max(16, static_cast<int>(std::ceil(pi / std::acos(1 - 0.1f / radius))));
}

void vertex_on_circle(float x, float y, float radius, float angle)
{
    glVertex2f(x + radius * std::cos(angle), y + radius * std::sin(angle));
}

// A band between two circles, its colour's alpha going from inner_alpha
// to outer_alpha.
void circle_band(float x, float y, float inner, float outer, const colour& c, float inner_alpha,
                 float outer_alpha)
{
    const int segments = segments_for(outer);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i <= segments; ++i) {
        const float angle =
            2 * pi * static_cast<float>(i % segments) / static_cast<float>(segments);
        glColor4f(c.r, c.g, c.b, inner_alpha);
        vertex_on_circle(x, y, inner, angle);
        glColor4f(c.r, c.g, c.b, outer_alpha);
        vertex_on_circle(x, y, outer, angle);
    }
    glEnd();
}

// Plain shapes are drawn with texturing off; texturing is back on for the
// pictures and text that follow.
class untextured {
public:
    untextured() { glDisable(GL_TEXTURE_2D); }
    ~untextured() { glEnable(GL_TEXTURE_2D); }
    untextured(const untextured&) = delete;
    untextured& operator=(const untextured&) = delete;
};

}  // namespace

kept_gl_state::kept_gl_state()
{
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glPushMatrix();
}

kept_gl_state::~kept_gl_state()
{
    glPopMatrix();
    glPopAttrib();
}

void draw_backdrop(textures& tex)
{
    glColor4f(backdrop_brightness, backdrop_brightness, backdrop_brightness, 1);
    tex.showPic(tex.tex_map.tex_id, 0, 0, layout::screen_width, layout::screen_height);
}

void draw_plate(textures& tex, const box& where)
{
    draw_sliced(tex, plate_art, where);
}

void draw_window(textures& tex, const box& where)
{
    draw_sliced(tex, window_art, where);
}

void fill_box(const box& where, const colour& c, float alpha)
{
    const untextured plain;
    glColor4f(c.r, c.g, c.b, alpha);
    glBegin(GL_QUADS);
    glVertex2f(where.x + where.w, where.y + where.h);
    glVertex2f(where.x, where.y + where.h);
    glVertex2f(where.x, where.y);
    glVertex2f(where.x + where.w, where.y);
    glEnd();
}

void outline_box(const box& where, float thickness, const colour& c)
{
    const float t = thickness;
    fill_box({where.x, where.y, where.w, t}, c);
    fill_box({where.x, where.y + where.h - t, where.w, t}, c);
    fill_box({where.x, where.y + t, t, where.h - 2 * t}, c);
    fill_box({where.x + where.w - t, where.y + t, t, where.h - 2 * t}, c);
}

void fill_disc(float x, float y, float radius, const colour& c, float alpha)
{
    const untextured plain;
    const float solid = radius - 0.5f;
    const int segments = segments_for(radius);
    glColor4f(c.r, c.g, c.b, alpha);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(x, y);
    for (int i = 0; i <= segments; ++i)
        vertex_on_circle(x, y, solid,
                         2 * pi * static_cast<float>(i % segments) / static_cast<float>(segments));
    glEnd();
    circle_band(x, y, solid, radius + 0.5f, c, alpha, 0);
}

void draw_ring(float x, float y, float radius, float width, const colour& c, float alpha)
{
    const untextured plain;
    // Below a unit the solid core vanishes; the fading edges remain.
    const float half = std::max(width, 1.0f) / 2;
    const float inner = radius - half;
    const float outer = radius + half;
    circle_band(x, y, inner - 0.5f, inner + 0.5f, c, 0, alpha);
    circle_band(x, y, inner + 0.5f, outer - 0.5f, c, alpha, alpha);
    circle_band(x, y, outer - 0.5f, outer + 0.5f, c, alpha, 0);
}

void text(textures& tex, float x, float y, const std::string& line, const colour& c)
{
    glColor4f(c.r, c.g, c.b, 1);
    tex.showTxt(static_cast<std::int32_t>(std::lround(x)),
                static_cast<std::int32_t>(std::lround(y)), line);
}

void text_right(textures& tex, float x, float y, const std::string& line, const colour& c)
{
    text(tex, x - static_cast<float>(layout::glyph_advance * line.size()), y, line, c);
}

float centred_text_left(float x, std::size_t characters)
{
    return x - static_cast<float>(layout::glyph_advance * characters) / 2;
}

}  // namespace page
