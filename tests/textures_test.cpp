// The texture registry and the drawing primitives in real OpenGL: exact
// vertices, texture coordinates and colours through feedback mode, and the
// resulting pixels in an off-screen 1000 by 500 buffer (one unit, one pixel).
#include "textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include "gl_readback.h"
#include "images.h"
#include "osmesa_context.h"

namespace {

// ---------------------------------------------------------------------------
// Feedback: what the primitives actually send to OpenGL.

// One quad's vertices in the order they were sent.
using fed_quad = std::array<fed_vertex, 4>;

// Window coordinates come back a hair off the whole units that were sent.
long whole(float coordinate)
{
    return std::lround(coordinate);
}

bool same_vertex(const fed_vertex& p, const fed_vertex& q)
{
    return whole(p.x) == whole(q.x) && whole(p.y) == whole(q.y) && p.s == q.s && p.t == q.t &&
           p.a == q.a;
}

// Quads come back whole or as the two triangles (v0, v1, v3) and
// (v1, v2, v3); either way the four vertices are recovered in sending order.
std::vector<fed_quad> feedback_quads(const std::function<void()>& draw)
{
    const std::vector<std::vector<fed_vertex>> polygons = feedback_polygons(draw);
    std::vector<fed_quad> quads;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const std::vector<fed_vertex>& first = polygons[i];
        if (first.size() == 4) {
            quads.push_back({first[0], first[1], first[2], first[3]});
            continue;
        }
        const bool paired =
            first.size() == 3 && i + 1 < polygons.size() && polygons[i + 1].size() == 3 &&
            same_vertex(first[1], polygons[i + 1][0]) && same_vertex(first[2], polygons[i + 1][2]);
        if (!paired) {
            ADD_FAILURE() << "polygon " << i << " is not half of a quad";
            return quads;
        }
        const std::vector<fed_vertex>& second = polygons[++i];
        quads.push_back({first[0], first[1], second[1], first[2]});
    }
    return quads;
}

// ---------------------------------------------------------------------------
// Expectations on one quad.

struct rect {
    long left, bottom, right, top;
};

// A colour as GL reports a vertex's or the current colour.
struct gl_colour {
    float r, g, b, a;
};

constexpr gl_colour green{0, 1, 0, 1};
constexpr gl_colour red{1, 0, 0, 1};
constexpr gl_colour white{1, 1, 1, 1};

// Top-right, top-left, bottom-left, bottom-right: counter-clockwise on the screen.
void expect_corners(const fed_quad& quad, rect r)
{
    EXPECT_EQ(whole(quad[0].x), r.right);
    EXPECT_EQ(whole(quad[0].y), r.top);
    EXPECT_EQ(whole(quad[1].x), r.left);
    EXPECT_EQ(whole(quad[1].y), r.top);
    EXPECT_EQ(whole(quad[2].x), r.left);
    EXPECT_EQ(whole(quad[2].y), r.bottom);
    EXPECT_EQ(whole(quad[3].x), r.right);
    EXPECT_EQ(whole(quad[3].y), r.bottom);
}

void expect_texcoords(const fed_quad& quad, float s_left, float s_right, float t_bottom,
                      float t_top)
{
    constexpr float tolerance = 1e-6f;
    EXPECT_NEAR(quad[0].s, s_right, tolerance);
    EXPECT_NEAR(quad[0].t, t_top, tolerance);
    EXPECT_NEAR(quad[1].s, s_left, tolerance);
    EXPECT_NEAR(quad[1].t, t_top, tolerance);
    EXPECT_NEAR(quad[2].s, s_left, tolerance);
    EXPECT_NEAR(quad[2].t, t_bottom, tolerance);
    EXPECT_NEAR(quad[3].s, s_right, tolerance);
    EXPECT_NEAR(quad[3].t, t_bottom, tolerance);
}

void expect_vertex_colour(const fed_vertex& vertex, gl_colour colour)
{
    EXPECT_FLOAT_EQ(vertex.r, colour.r);
    EXPECT_FLOAT_EQ(vertex.g, colour.g);
    EXPECT_FLOAT_EQ(vertex.b, colour.b);
    EXPECT_FLOAT_EQ(vertex.a, colour.a);
}

void expect_quad_colour(const fed_quad& quad, gl_colour colour)
{
    for (const fed_vertex& vertex : quad)
        expect_vertex_colour(vertex, colour);
}

// Opaque along the right edge, transparent along the left.
void expect_fade_in(const fed_quad& quad, float red_, float green_, float blue_)
{
    expect_vertex_colour(quad[0], {red_, green_, blue_, 1});
    expect_vertex_colour(quad[1], {red_, green_, blue_, 0});
    expect_vertex_colour(quad[2], {red_, green_, blue_, 0});
    expect_vertex_colour(quad[3], {red_, green_, blue_, 1});
}

gl_colour current_colour()
{
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return {colour[0], colour[1], colour[2], colour[3]};
}

void expect_current_colour(gl_colour colour)
{
    const gl_colour current = current_colour();
    EXPECT_FLOAT_EQ(current.r, colour.r);
    EXPECT_FLOAT_EQ(current.g, colour.g);
    EXPECT_FLOAT_EQ(current.b, colour.b);
    EXPECT_FLOAT_EQ(current.a, colour.a);
}

GLuint bound_texture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

// ---------------------------------------------------------------------------
// Test pictures in the compiled-in record layout, independent of the art.

std::vector<unsigned char> make_record(std::uint32_t width, std::uint32_t height,
                                       std::uint32_t bytes_per_pixel,
                                       const std::vector<unsigned char>& pixels)
{
    std::vector<unsigned char> record;
    for (std::uint32_t field : {width, height, bytes_per_pixel})
        for (int shift = 0; shift < 32; shift += 8)
            record.push_back(static_cast<unsigned char>(field >> shift));
    record.insert(record.end(), pixels.begin(), pixels.end());
    record.push_back(0);
    return record;
}

using pixel = std::array<unsigned char, 4>;

constexpr pixel background{0, 0, 0, 0};
constexpr pixel opaque_green{0, 255, 0, 255};
constexpr pixel opaque_red{255, 0, 0, 255};

// Blending rounds to whole steps, linear shading reaches its end values only
// at the quad's edges, half a pixel beyond the outermost pixel centres, and
// the blended alpha is not the art's alpha: compare colours only.
void expect_rgb_near(const pixel& drawn, const pixel& expected, int tolerance)
{
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(drawn[channel], expected[channel], tolerance) << "channel " << channel;
}

class drawing : public ::testing::Test {
protected:
    osmesa_context context;
    textures registry;

    drawing() { context.clear(); }

    // An opaque white picture: drawn, it shows exactly the current colour.
    GLuint upload_white()
    {
        const std::vector<unsigned char> record =
            make_record(4, 4, 4, std::vector<unsigned char>(4 * 4 * 4, 255));
        textures::TextureImage image{};
        registry.loadGimp(&image, record.data());
        return image.tex_id;
    }
};

// ---------------------------------------------------------------------------
// The fixed state the off-screen context shares with the window.

TEST_F(drawing, ContextStartsInTheWindowsFixedState)
{
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &value);
    EXPECT_EQ(value, 2);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(context.pixel(0, 0), background);
    EXPECT_EQ(context.pixel(999, 499), background);
}

TEST_F(drawing, ContextSavesTheFrameTopRowFirstWithoutAlpha)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 0, 0, 0.5f);
    glRecti(0, 499, 1, 500);
    glEnable(GL_TEXTURE_2D);
    const std::string path = ::testing::TempDir() + "fixwatch_context_frame.png";
    ASSERT_TRUE(context.save_png(path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 1000u);
    EXPECT_EQ(image.height, 500u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    std::vector<unsigned char> rows(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr));
    EXPECT_NEAR(rows[0], 128, 1);
    EXPECT_EQ(rows[1], 0);
    EXPECT_EQ(rows[3], 0);
    EXPECT_EQ(rows[rows.size() - 3], 0);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// showPic

struct show_pic_case {
    const char* what;
    float x, y, w, h;
    float shift_x, shift_y;  // modelview translation set by the caller
    rect expected;           // in window coordinates
};

const show_pic_case show_pic_cases[] = {
    {"half a unit left of the origin", -0.5f, 0, 32, 32, 0, 0, {0, 0, 31, 32}},
    {"fractions truncated", 10.7f, 20.2f, 100.9f, 50.5f, 0, 0, {10, 20, 110, 70}},
    {"negative position under a transform", -110, -110, 220, 220, 500, 250, {390, 140, 610, 360}},
    {"the whole screen", 0, 0, 1000, 500, 0, 0, {0, 0, 1000, 500}},
};

TEST_F(drawing, ShowPicSendsTruncatedCornersWithTheWholePicture)
{
    const GLuint picture = upload_white();
    for (const show_pic_case& c : show_pic_cases) {
        SCOPED_TRACE(c.what);
        glColor4f(0.25f, 0.5f, 0.75f, 1);
        glPushMatrix();
        glTranslatef(c.shift_x, c.shift_y, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        const std::vector<fed_quad> quads =
            feedback_quads([&] { registry.showPic(picture, c.x, c.y, c.w, c.h); });
        glPopMatrix();
        ASSERT_EQ(quads.size(), 1u);
        expect_corners(quads[0], c.expected);
        expect_texcoords(quads[0], 0, 1, 1, 0);
        expect_quad_colour(quads[0], {0.25f, 0.5f, 0.75f, 1});
        EXPECT_EQ(bound_texture(), picture);
        expect_current_colour({0.25f, 0.5f, 0.75f, 1});
    }
}

TEST_F(drawing, PictureShowsUprightAndUnmirrored)
{
    // Four columns by two rows: red and green on top, blue and white below.
    const unsigned char r[] = {255, 0, 0}, g[] = {0, 255, 0}, b[] = {0, 0, 255},
                        w[] = {255, 255, 255};
    std::vector<unsigned char> pixels;
    for (const unsigned char* texel : {r, r, g, g, b, b, w, w})
        pixels.insert(pixels.end(), texel, texel + 3);
    const std::vector<unsigned char> record = make_record(4, 2, 3, pixels);
    textures::TextureImage image{};
    registry.loadGimp(&image, record.data());

    glColor4f(1, 1, 1, 1);
    registry.showPic(image.tex_id, 0, 0, 1000, 500);
    // Probes on texel centres, where linear filtering shows the texel nearly alone.
    expect_rgb_near(context.pixel(125, 375), {255, 0, 0, 255}, 3);
    expect_rgb_near(context.pixel(875, 375), {0, 255, 0, 255}, 3);
    expect_rgb_near(context.pixel(125, 125), {0, 0, 255, 255}, 3);
    expect_rgb_near(context.pixel(875, 125), {255, 255, 255, 255}, 3);
}

// ---------------------------------------------------------------------------
// patch and patch_fade_in

struct patch_case {
    const char* what;
    float sub_x, sub_y, sub_w, sub_h;
    float frame_x, frame_y, frame_w, frame_h;
    rect expected;
    float s_left, s_right, t_bottom, t_top;
};

// clang-format off
const patch_case patch_cases[] = {
    {"link lozenge in the whole screen", 369, 421, 237, 35, 0, 0, 1000, 500,
     {369, 421, 606, 456}, 0.369f, 0.606f, 0.158f, 0.088f},
    {"half-size frame: same place, other texels", 50, 25, 100, 50, 100, 50, 500, 250,
     {150, 75, 250, 125}, 0.1f, 0.3f, 0.9f, 0.7f},
    {"fractional sums truncated", 10.7f, 20.6f, 5.5f, 4.5f, 0.5f, 0.5f, 1000, 500,
     {11, 21, 16, 25}, 0.0107f, 0.0162f, 0.9588f, 0.9498f},
};
// clang-format on

TEST_F(drawing, PatchShowsThePartOfTheFrameUnderTheSubRectangle)
{
    const GLuint picture = upload_white();
    for (const patch_case& c : patch_cases) {
        SCOPED_TRACE(c.what);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        const std::vector<fed_quad> quads = feedback_quads([&] {
            patch(c.sub_x, c.sub_y, c.sub_w, c.sub_h, c.frame_x, c.frame_y, c.frame_w, c.frame_h);
        });
        ASSERT_EQ(quads.size(), 1u);
        expect_corners(quads[0], c.expected);
        expect_texcoords(quads[0], c.s_left, c.s_right, c.t_bottom, c.t_top);
        expect_quad_colour(quads[0], {0.5f, 0.5f, 0.5f, 0.5f});
        expect_current_colour({0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_EQ(bound_texture(), picture);
    }
}

TEST_F(drawing, PatchFadeInRisesFromTransparentLeftToOpaqueRight)
{
    for (const patch_case& c : patch_cases) {
        SCOPED_TRACE(c.what);
        glColor4f(1, 1, 1, 1);
        const std::vector<fed_quad> quads = feedback_quads([&] {
            patch_fade_in(c.sub_x, c.sub_y, c.sub_w, c.sub_h, c.frame_x, c.frame_y, c.frame_w,
                          c.frame_h, 0.25f, 0.5f, 0.75f);
        });
        ASSERT_EQ(quads.size(), 1u);
        expect_corners(quads[0], c.expected);
        expect_texcoords(quads[0], c.s_left, c.s_right, c.t_bottom, c.t_top);
        expect_fade_in(quads[0], 0.25f, 0.5f, 0.75f);
        expect_current_colour({0.25f, 0.5f, 0.75f, 1});
    }
}

TEST_F(drawing, FadeInBlendsLinearlyOverWhatIsBelow)
{
    const GLuint picture = upload_white();
    glBindTexture(GL_TEXTURE_2D, picture);
    glColor4f(0, 1, 0, 1);
    patch(0, 0, 200, 10, 0, 0, 1000, 500);
    patch_fade_in(0, 0, 200, 10, 0, 0, 1000, 500, 1, 0, 0);
    expect_rgb_near(context.pixel(0, 5), opaque_green, 2);
    expect_rgb_near(context.pixel(100, 5), {128, 127, 0, 255}, 2);
    expect_rgb_near(context.pixel(199, 5), opaque_red, 2);
}

// ---------------------------------------------------------------------------
// The colour-map panel

enum class colour_rule { green, link, north, south, west, east };

struct panel_region_case {
    const char* region;
    rect covers;
    colour_rule rule;
};

// Written out here rather than taken from the program's layout, so that the
// test checks the drawing against an independent list.
const panel_region_case panel_region_cases[] = {
    {"link lozenge", {369, 421, 606, 456}, colour_rule::link},
    {"left block", {0, 0, 369, 500}, colour_rule::green},
    {"above the lozenge", {369, 456, 606, 500}, colour_rule::green},
    {"centre-left block", {369, 0, 478, 421}, colour_rule::green},
    {"under the meter", {478, 0, 668, 46}, colour_rule::green},
    {"meter head", {478, 366, 668, 421}, colour_rule::green},
    {"meter right edge", {656, 46, 668, 366}, colour_rule::green},
    {"right of the lozenge", {606, 421, 668, 456}, colour_rule::green},
    {"north wings", {716, 355, 926, 483}, colour_rule::north},
    {"upper stem", {813, 250, 829, 355}, colour_rule::north},
    {"west wings", {716, 143, 813, 352}, colour_rule::west},
    {"east wings", {829, 143, 926, 352}, colour_rule::east},
    {"south wings", {716, 30, 926, 140}, colour_rule::south},
    {"lower stem", {813, 140, 829, 245}, colour_rule::south},
};

struct panel_state {
    bool connected, north, west;
};

bool region_is_green(colour_rule rule, panel_state state)
{
    switch (rule) {
    case colour_rule::green:
        return true;
    case colour_rule::link:
        return state.connected;
    case colour_rule::north:
        return state.north;
    case colour_rule::south:
        return !state.north;
    case colour_rule::west:
        return state.west;
    case colour_rule::east:
        return !state.west;
    }
    return false;
}

std::vector<panel_state> every_panel_state()
{
    std::vector<panel_state> states;
    for (bool connected : {false, true})
        for (bool north : {false, true})
            for (bool west : {false, true})
                states.push_back({connected, north, west});
    return states;
}

std::string describe(panel_state state)
{
    return std::string(state.connected ? "connected" : "not connected") +
           (state.north ? ", north" : ", south") + (state.west ? ", west" : ", east");
}

constexpr int meter_bars = 20;
constexpr int meter_slats = 16;
constexpr int panel_fixed_quads = 14 + meter_slats;

int bar_passes(int bar)
{
    static const int passes[meter_bars] = {11, 10, 10, 9, 9, 8, 8, 7, 7, 6,
                                           6,  5,  5,  4, 4, 3, 3, 2, 2, 1};
    return passes[bar];
}

rect bar_band(int bar)
{
    const long left = bar >= 18 ? 608 : 478;
    return {left, 61 + 19L * bar, 657, 80 + 19L * bar};
}

TEST_F(drawing, PanelRegionsAndSlatsAreTintedByTheFlags)
{
    const GLuint picture = upload_white();
    for (panel_state state : every_panel_state()) {
        SCOPED_TRACE(describe(state));
        const std::vector<fed_quad> quads = feedback_quads([&] {
            registry.showPicOverColourmap(picture, 0, 0, 1000, 500, state.connected, state.north,
                                          state.west, 0);
        });
        ASSERT_EQ(quads.size(), static_cast<std::size_t>(panel_fixed_quads));
        for (std::size_t i = 0; i < std::size(panel_region_cases); ++i) {
            const panel_region_case& region = panel_region_cases[i];
            SCOPED_TRACE(region.region);
            const rect r = region.covers;
            expect_corners(quads[i], r);
            expect_texcoords(quads[i], r.left / 1000.0f, r.right / 1000.0f, 1 - r.bottom / 500.0f,
                             1 - r.top / 500.0f);
            expect_quad_colour(quads[i], region_is_green(region.rule, state) ? green : red);
        }
        for (int slat = 0; slat < meter_slats; ++slat) {
            SCOPED_TRACE("slat " + std::to_string(slat));
            const fed_quad& quad = quads[14 + slat];
            expect_corners(quad, {478, 61 + 19L * slat, 657, 80 + 19L * slat});
            expect_quad_colour(quad, green);
        }
        EXPECT_EQ(bound_texture(), picture);
    }
}

TEST_F(drawing, PanelLightsOneBarPerLevelWithRepeatedPasses)
{
    const GLuint picture = upload_white();
    for (int level : {-5, 0, 1, 2, 17, 19, 20, 21, 1000}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<fed_quad> quads = feedback_quads([&] {
            registry.showPicOverColourmap(picture, 0, 0, 1000, 500, true, true, true, level);
        });
        std::size_t next = panel_fixed_quads;
        for (int bar = 0; bar < std::min(level, meter_bars); ++bar) {
            for (int pass = 0; pass < bar_passes(bar); ++pass, ++next) {
                ASSERT_LT(next, quads.size()) << "bar " << bar << " pass " << pass;
                expect_corners(quads[next], bar_band(bar));
                expect_fade_in(quads[next], 1, 0, 0);
            }
        }
        EXPECT_EQ(quads.size(), next);
        expect_current_colour(level > 0 ? red : green);
    }
}

TEST_F(drawing, PanelQuadCounts)
{
    const GLuint picture = upload_white();
    const struct {
        int level;
        std::size_t quads;
    } cases[] = {{-1, 30}, {0, 30}, {1, 41}, {2, 51}, {20, 150}, {35, 150}};
    for (const auto& c : cases) {
        const std::vector<fed_quad> quads = feedback_quads([&] {
            registry.showPicOverColourmap(picture, 0, 0, 1000, 500, false, false, false, c.level);
        });
        EXPECT_EQ(quads.size(), c.quads) << "level " << c.level;
    }
}

TEST_F(drawing, PanelInAnotherFrameKeepsPlacesAndChangesTexels)
{
    const GLuint picture = upload_white();
    const std::vector<fed_quad> quads = feedback_quads(
        [&] { registry.showPicOverColourmap(picture, 0, 0, 500, 250, true, true, true, 0); });
    ASSERT_EQ(quads.size(), static_cast<std::size_t>(panel_fixed_quads));
    expect_corners(quads[0], {369, 421, 606, 456});
    expect_texcoords(quads[0], 0.738f, 1.212f, -0.684f, -0.824f);
}

// Pixel probes with an opaque white picture: exactly the tint shows.

pixel tint(bool is_green)
{
    return is_green ? opaque_green : opaque_red;
}

TEST_F(drawing, PanelPixelsShowEachRegionsTint)
{
    const GLuint picture = upload_white();
    for (panel_state state : every_panel_state()) {
        SCOPED_TRACE(describe(state));
        context.clear();
        registry.showPicOverColourmap(picture, 0, 0, 1000, 500, state.connected, state.north,
                                      state.west, 0);
        for (const panel_region_case& region : panel_region_cases) {
            SCOPED_TRACE(region.region);
            const rect r = region.covers;
            const pixel expected = tint(region_is_green(region.rule, state));
            EXPECT_EQ(context.pixel((r.left + r.right) / 2, (r.bottom + r.top) / 2), expected);
            EXPECT_EQ(context.pixel(r.left, r.bottom), expected);
            EXPECT_EQ(context.pixel(r.right - 1, r.top - 1), expected);
        }
    }
}

TEST_F(drawing, PanelLeavesTheGapsUndrawn)
{
    const GLuint picture = upload_white();
    registry.showPicOverColourmap(picture, 0, 0, 1000, 500, true, true, true, 0);
    const struct {
        const char* gap;
        int x, y;
    } gaps[] = {
        {"between meter and wings", 690, 250},
        {"right of the wings", 960, 250},
        {"above the right of the lozenge", 630, 470},
        {"below the wings", 820, 15},
        {"above the wings", 820, 490},
        {"between west and south wings", 760, 141},
        {"between north and east wings", 880, 353},
        {"between the stems", 820, 247},
        {"meter foot band", 560, 50},
        {"line under the meter head", 560, 365},
    };
    for (const auto& g : gaps)
        EXPECT_EQ(context.pixel(g.x, g.y), background) << g.gap;
}

TEST_F(drawing, LitBarsAreRedAndDenserLowThanHigh)
{
    const GLuint picture = upload_white();
    registry.showPicOverColourmap(picture, 0, 0, 1000, 500, true, true, true, 20);

    auto bar_middle = [&](int bar) {
        const rect band = bar_band(bar);
        return context.pixel(static_cast<int>(band.left + band.right) / 2,
                             static_cast<int>(band.bottom + band.top) / 2);
    };
    for (int bar = 0; bar < meter_bars; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const rect band = bar_band(bar);
        // Opaque red at the right edge; nearly transparent over the green
        // below at the left edge.
        const int y = static_cast<int>(band.bottom) + 9;
        expect_rgb_near(context.pixel(656, y), opaque_red, 3);
        EXPECT_GT(context.pixel(static_cast<int>(band.left), y)[1], 200);
        if (bar + 1 < 18) {
            const pixel here = bar_middle(bar), above = bar_middle(bar + 1);
            EXPECT_GE(here[0], above[0]);
            EXPECT_LE(here[1], above[1]);
        }
    }
    EXPECT_GT(bar_middle(0)[0], bar_middle(17)[0] + 50);
    // The two short bars leave the meter head's left part green.
    EXPECT_EQ(context.pixel(590, 61 + 19 * 18 + 9), opaque_green);
    EXPECT_EQ(context.pixel(590, 61 + 19 * 19 + 9), opaque_green);
}

TEST_F(drawing, OnlyTheBarsBelowTheLevelAreLit)
{
    const GLuint picture = upload_white();
    registry.showPicOverColourmap(picture, 0, 0, 1000, 500, true, true, true, 3);
    for (int bar = 0; bar < meter_slats; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        expect_rgb_near(context.pixel(650, 61 + 19 * bar + 9), bar < 3 ? opaque_red : opaque_green,
                        3);
    }
}

// ---------------------------------------------------------------------------
// showTxt

constexpr float glyph_width = 16.0f / 2048.0f;

TEST_F(drawing, TextLetterASitsInItsCellOfTheStrip)
{
    glColor4f(1, 1, 1, 1);
    const std::vector<fed_quad> quads = feedback_quads([&] { registry.showTxt(15, 470, "A"); });
    ASSERT_EQ(quads.size(), 1u);
    expect_corners(quads[0], {15, 470, 31, 486});
    EXPECT_EQ(quads[0][1].s, 0.2578125f);
    EXPECT_EQ(quads[0][0].s, 0.265625f);
    expect_texcoords(quads[0], 0.2578125f, 0.265625f, 1, 0);
    EXPECT_EQ(bound_texture(), registry.tex_chr.tex_id);
    expect_current_colour(white);
}

TEST_F(drawing, EmptyTextSendsNoVertex)
{
    EXPECT_TRUE(feedback_polygons([&] { registry.showTxt(15, 470, ""); }).empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(drawing, CharactersAdvanceByHalfACell)
{
    const std::string text = "12:34:56 N 048 07.0 E 011 31.0 22.40 kn";
    const std::vector<fed_quad> quads = feedback_quads([&] { registry.showTxt(20, 100, text); });
    ASSERT_EQ(quads.size(), text.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const long left = 20 + 8 * static_cast<long>(i);
        expect_corners(quads[i], {left, 100, left + 16, 116});
    }
}

// Bytes outside the printable range index past the strip; the repeat wrap
// folds them onto cell k modulo 128.
struct byte_case {
    unsigned char byte;
    int cell;          // k: signed byte minus 32
    int wrapped_cell;  // the cell that shows
};

const byte_case byte_cases[] = {
    {' ', 0, 0},      {'A', 33, 33},    {'~', 94, 94},    {0x7F, 95, 95},
    {0x09, -23, 105}, {0x00, -32, 96},  {0x80, -160, 96}, {0x9F, -129, 127},
    {0xA0, -128, 0},  {0xB0, -112, 16}, {0xC1, -95, 33},  {0xFF, -33, 95},
};

TEST_F(drawing, EveryByteMapsToTheCellOfItsSignedValue)
{
    for (const byte_case& c : byte_cases) {
        SCOPED_TRACE("byte " + std::to_string(c.byte));
        const std::vector<fed_quad> quads = feedback_quads(
            [&] { registry.showTxt(0, 0, std::string(1, static_cast<char>(c.byte))); });
        ASSERT_EQ(quads.size(), 1u);
        const float s_left = static_cast<float>(c.cell * 16) / 2048.0f;
        EXPECT_EQ(quads[0][1].s, s_left);
        EXPECT_EQ(quads[0][0].s, s_left + glyph_width);
        const float wrapped = s_left - std::floor(s_left);
        EXPECT_EQ(std::lround(wrapped * 128), c.wrapped_cell);
    }
}

using cell_pixels = std::vector<pixel>;

cell_pixels read_cell(osmesa_context& context, int x, int y)
{
    cell_pixels cell;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            cell.push_back(context.pixel(x + column, y + row));
    return cell;
}

TEST_F(drawing, HighBytesDrawTheGlyphOfTheByteLess0x80)
{
    glColor4f(1, 1, 1, 1);
    const struct {
        const char* high;
        const char* plain;
    } pairs[] = {{"\xB0", "0"}, {"\xC1", "A"}, {"\xFE", "~"}, {"\xA0", " "}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.plain);
        context.clear();
        registry.showTxt(100, 100, p.high);
        registry.showTxt(300, 100, p.plain);
        EXPECT_EQ(read_cell(context, 100, 100), read_cell(context, 300, 100));
    }
}

TEST_F(drawing, GlyphsShowInkAndBlankBytesShowNothing)
{
    glColor4f(1, 1, 1, 1);
    const cell_pixels blank(16 * 16, background);
    for (unsigned char byte : {0x20, 0x09, 0x00, 0x7F, 0x80, 0xFF}) {
        context.clear();
        registry.showTxt(100, 100, std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(read_cell(context, 100, 100), blank) << "byte " << int{byte};
    }
    registry.showTxt(100, 100, "A");
    EXPECT_NE(read_cell(context, 100, 100), blank);
}

// ---------------------------------------------------------------------------
// The registry

struct registry_entry {
    const char* name;
    textures::TextureImage textures::*member;
    const unsigned char* record;
    std::uint32_t width, height, bits_per_pixel;
};

const registry_entry registry_entries[] = {
    {"map", &textures::tex_map, img_map, 1024, 512, 24},
    {"out", &textures::tex_out, img_out, 1024, 512, 32},
    {"cps", &textures::tex_cps, img_cps, 256, 256, 32},
    {"ned", &textures::tex_ned, img_ned, 128, 128, 32},
    {"con", &textures::tex_con, img_con, 128, 16, 32},
    {"dis", &textures::tex_dis, img_dis, 128, 16, 32},
    {"hnw", &textures::tex_hnw, img_hnw, 128, 64, 32},
    {"hne", &textures::tex_hne, img_hne, 128, 64, 32},
    {"hsw", &textures::tex_hsw, img_hsw, 128, 64, 32},
    {"hse", &textures::tex_hse, img_hse, 128, 64, 32},
    {"chr", &textures::tex_chr, img_chr, 2048, 16, 32},
    {"blt", &textures::tex_blt, img_blt, 128, 32, 32},
    {"nme", &textures::tex_nme, img_nme, 32, 32, 32},
    {"tgt", &textures::tex_tgt, img_tgt, 32, 32, 32},
};

GLint texture_parameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

GLint level_parameter(GLenum parameter)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

TEST_F(drawing, RegistryLeavesTheLastPictureBound)
{
    EXPECT_EQ(bound_texture(), registry.tex_tgt.tex_id);
}

TEST_F(drawing, RegistryHoldsFourteenDistinctNamesInMemberOrder)
{
    GLuint previous = 0;
    for (const registry_entry& entry : registry_entries) {
        SCOPED_TRACE(entry.name);
        const textures::TextureImage& image = registry.*entry.member;
        EXPECT_GT(image.tex_id, previous);
        EXPECT_TRUE(glIsTexture(image.tex_id));
        previous = image.tex_id;
    }
}

TEST_F(drawing, RegistryUploadsEachRecordAsTheTableSays)
{
    for (const registry_entry& entry : registry_entries) {
        SCOPED_TRACE(entry.name);
        const textures::TextureImage& image = registry.*entry.member;
        EXPECT_EQ(image.width, entry.width);
        EXPECT_EQ(image.height, entry.height);
        EXPECT_EQ(image.bits_per_pixel, entry.bits_per_pixel);
        EXPECT_EQ(image.pixels, entry.record + 12);

        glBindTexture(GL_TEXTURE_2D, image.tex_id);
        EXPECT_EQ(level_parameter(GL_TEXTURE_WIDTH), static_cast<GLint>(entry.width));
        EXPECT_EQ(level_parameter(GL_TEXTURE_HEIGHT), static_cast<GLint>(entry.height));
        EXPECT_EQ(level_parameter(GL_TEXTURE_INTERNAL_FORMAT),
                  entry.bits_per_pixel == 24 ? GL_RGB : GL_RGBA);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    }
}

// Drawn at its own size from the origin, each screen pixel shows one texel:
// screen row y shows stored row height - 1 - y.
void expect_drawn_as_stored(osmesa_context& context, const textures::TextureImage& image)
{
    const int channels = static_cast<int>(image.bits_per_pixel / 8);
    const int columns = std::min<int>(image.width, 1000);
    const int rows = std::min<int>(image.height, 500);
    int mismatches = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const unsigned char* texel =
                image.pixels + ((image.height - 1 - y) * image.width + x) * channels;
            const int alpha = channels == 4 ? texel[3] : 255;
            const pixel drawn = context.pixel(x, y);
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(drawn[channel] - texel[channel] * alpha / 255) > 2)
                    ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(drawing, RegisteredPicturesShowWithTheFirstStoredRowAtTheTop)
{
    glColor4f(1, 1, 1, 1);
    for (const textures::TextureImage* image : {&registry.tex_map, &registry.tex_cps}) {
        context.clear();
        registry.showPic(image->tex_id, 0, 0, static_cast<float>(image->width),
                         static_cast<float>(image->height));
        expect_drawn_as_stored(context, *image);
    }
}

// With the real frame art the panel shows pure green and pure red only.
TEST_F(drawing, FrameArtTakesPureTints)
{
    for (panel_state state : {panel_state{true, true, true}, panel_state{false, false, false}}) {
        SCOPED_TRACE(describe(state));
        context.clear();
        registry.showPicOverColourmap(registry.tex_out.tex_id, 0, 0, 1000, 500, state.connected,
                                      state.north, state.west, 0);
        for (const panel_region_case& region : panel_region_cases) {
            SCOPED_TRACE(region.region);
            const bool is_green = region_is_green(region.rule, state);
            const rect r = region.covers;
            int stray = 0;
            for (long y = r.bottom; y < r.top; ++y)
                for (long x = r.left; x < r.right; ++x) {
                    const pixel p = context.pixel(static_cast<int>(x), static_cast<int>(y));
                    if (p[2] != 0 || p[is_green ? 0 : 1] != 0)
                        ++stray;
                }
            EXPECT_EQ(stray, 0);
        }
    }
}

}  // namespace
