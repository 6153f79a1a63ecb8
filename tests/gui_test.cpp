/*
 * Checks the dashboard's screen arithmetic as plain numbers, then draws whole frames off-screen
 * and reads back pixels, feedback vertices and primitive counts. DashboardDrawing sets the
 * receiver's fields straight from a sentence and redraws only the layers. DashboardFrame also
 * points FIXWATCH_COM5 at a pseudo-terminal, so each frame polls it as the program does. Pictures
 * are swapped for one-colour textures, so each region can be read off a single pixel. Readouts are
 * checked by drawing each text alone and comparing the cells it covers.
 */
#include "gui.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_readback.h"
#include "osmesa_context.h"
#include "pty_receiver.h"
#include "sentences.h"

namespace {

// /dev/null is no directory, so nothing below it can be opened.
const char missing_port[] = "/dev/null/fixwatch-no-receiver";

// picture reads back exactly this area, and differences() clamps its rectangle to it.
constexpr int screen_width = 1000;
constexpr int screen_height = 500;

// An RMC sentence at noon with the given position, speed and course.
std::string rmc(const std::string& lat, const std::string& ns, const std::string& lon,
                const std::string& ew, const std::string& speed = "000.0",
                const std::string& course = "000.0")
{
    // Time and date stay fixed, so cases built with rmc differ only in position, speed and course.
    return checked("GPRMC,120000.000,A," + lat + "," + ns + "," + lon + "," + ew + "," + speed +
                   "," + course + ",010100,000.0,E");
}

// ---------------------------------------------------------------------------
// The marker's corner, the meter level and the course text's place as numbers.

struct corner_case {
    // Degree and minute texts as the sentence carries them, the hemisphere flags, and the corner
    // expected for them.
    const char* position;
    const char* lon_degrees;
    const char* lon_minutes;
    const char* lat_degrees;
    const char* lat_minutes;
    bool north;
    bool west;
    float x;
    float y;
};

// The exact single-precision results; they round to the two-decimal figures
// of the position list the map was laid out with.
const corner_case corner_cases[] = {
    {"nothing decoded yet", "", "", "", "", false, false, 52, 240},
    {"0 N 0 E", "000", "00", "00", "00", true, false, 52, 240},
    {"0 N 0 W", "000", "00", "00", "00", true, true, 52, 240},
    {"49 16 N 123 11 W", "123", "11", "49", "16", true, true, 709.824097f, 376.851868f},
    {"33 52 S 151 12 E", "151", "12", "33", "52", false, false, 472.0f, 145.925934f},
    {"0 N 180 E", "180", "00", "00", "00", true, false, 552, 240},
    {"0 N 180 W", "180", "00", "00", "00", true, true, 552, 240},
    {"0 N 18 W", "018", "00", "00", "00", true, true, 2.0f, 240},
    {"0 N 19 W", "019", "00", "00", "00", true, true, 999.222229f, 240},
    {"90 N 0 E", "000", "00", "90", "00", true, false, 52, 490},
    {"90 S 0 E", "000", "00", "90", "00", false, false, 52, 490},
    {"86 S 0 E", "000", "00", "86", "00", false, false, 52, 1.1111145f},
    {"86 30 S 0 E", "000", "00", "86", "30", false, false, 52, 499.722229f},
    {"95 N 0 E", "000", "00", "95", "00", true, false, 52, 3.8888855f},
};

// EXPECT_EQ compares floats exactly, so the listed values must be the bit-exact results. They fit
// 500 pixels per 180 degrees from (52, 240), wrapped by the screen size. For 19 W, 52 − 52.78 =
// −0.78, plus 1000 gives 999.22. For 86 30 S, 240 − 240.28 = −0.28, plus 500 gives 499.72.
TEST(MarkerPosition, CornerOfEveryListedPosition)
{
    for (const corner_case& c : corner_cases) {
        SCOPED_TRACE(c.position);
        const marker_corner corner = marker_position(c.lon_degrees, c.lon_minutes, c.lat_degrees,
                                                     c.lat_minutes, c.north, c.west);
        EXPECT_EQ(corner.x, c.x);
        EXPECT_EQ(corner.y, c.y);
    }
}

// Each text lands at the corner of 0 N 0 E, (52, 240), just as empty fields do.
TEST(MarkerPosition, TextsThatAreNoNumberCountAsZero)
{
    for (const char* text : {"nan", "inf", "-in", "abc", " "}) {
        SCOPED_TRACE(text);
        const marker_corner corner = marker_position(text, "00", text, "00", true, true);
        EXPECT_EQ(corner.x, 52);
        EXPECT_EQ(corner.y, 240);
    }
}

// Truncates toward zero, so −3.7 gives −3. NaN gives 0, and values beyond the int32 range,
// infinity included, saturate at its limits.
TEST(MeterLevel, WholeKnotsTruncatedTowardZero)
{
    const struct {
        float knots;
        std::int32_t level;
    } cases[] = {
        {22.9f, 22},
        {22.4f, 22},
        {0.4f, 0},
        {0, 0},
        {5.99f, 5},
        {-3.7f, -3},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e12f, std::numeric_limits<std::int32_t>::max()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
        {-1e12f, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knots);
        EXPECT_EQ(meter_level(c.knots), c.level);
    }
}

// The cases fall by 4 pixels per character from 134, half of the 8-pixel cell: "084.4" has five
// characters, 134 − 20 = 114.
TEST(CourseText, CentredUnderTheDial)
{
    const struct {
        const char* text;
        int x;
    } cases[] = {{"", 134}, {"9", 130}, {"360", 122}, {"084.4", 114}, {"0084.4", 110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(course_text_x(c.text), c.x);
    }
}

// ---------------------------------------------------------------------------
// Frames drawn off-screen.

constexpr rgba red = {255, 0, 0, 255};
constexpr rgba green = {0, 255, 0, 255};
constexpr rgba blue = {0, 0, 255, 255};
constexpr rgba magenta = {255, 0, 255, 255};
constexpr rgba cyan = {0, 255, 255, 255};
constexpr rgba yellow = {255, 255, 0, 255};
constexpr rgba orange = {255, 128, 0, 255};
constexpr rgba violet = {128, 0, 255, 255};
constexpr rgba white = {255, 255, 255, 255};
// Zero alpha; show_only uses it to make pictures vanish.
constexpr rgba clear = {0, 0, 0, 0};

// The colour buffer, bottom row first, so that a pixel's row is its screen y.
class picture {
public:
    // glFinish lets all queued drawing complete before the read. GL's origin is the bottom-left,
    // so row y of the buffer is screen y.
    picture() : pixels_(screen_width * screen_height)
    {
        glFinish();
        glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }

    // Index y * screen_width + x; callers keep x and y on the screen.
    rgba at(int x, int y) const { return pixels_[y * screen_width + x]; }

    // Pixels in x0..x1-1, y0..y1-1 that differ from the other picture.
    int differences(const picture& other, int x0, int y0, int x1, int y1) const
    {
        // The rectangle is clipped to the screen, so probes that reach past an edge count only the
        // pixels on it.
        int count = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, screen_height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, screen_width); ++x)
                count += !(at(x, y) == other.at(x, y));
        return count;
    }

    int differences(const picture& other) const
    {
        return differences(other, 0, 0, screen_width, screen_height);
    }

private:
    std::vector<rgba> pixels_;
};

using picture_member = textures::TextureImage textures::*;

// All fourteen picture members of textures, the set show_only may blank out.
const picture_member every_picture[] = {
    &textures::tex_map, &textures::tex_out, &textures::tex_cps, &textures::tex_ned,
    &textures::tex_con, &textures::tex_dis, &textures::tex_hnw, &textures::tex_hne,
    &textures::tex_hsw, &textures::tex_hse, &textures::tex_chr, &textures::tex_blt,
    &textures::tex_nme, &textures::tex_tgt,
};

// A 1 by 1 texture of one colour, to stand in for a picture so that what is
// drawn with it can be told apart by colour alone.
GLuint solid_texture(rgba colour)
{
    // Nearest filtering keeps the single texel's colour unblended wherever the texture is
    // stretched.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &colour);
    return name;
}

// Every vertex that drawing sends, polygon after polygon.
std::vector<fed_vertex> feedback_of(const std::function<void()>& drawing)
{
    // Flattens the polygons from feedback_polygons, so has_vertex can search every vertex
    // regardless of which polygon sent it.
    std::vector<fed_vertex> vertices;
    for (const std::vector<fed_vertex>& polygon : feedback_polygons(drawing))
        vertices.insert(vertices.end(), polygon.begin(), polygon.end());
    return vertices;
}

bool same_colour(const fed_vertex& v, rgba colour)
{
    // Feedback colours are 0 to 1; scaled by 255 and rounded, 0.502 gives 128, matching orange and
    // violet.
    return std::lround(v.r * 255) == colour.r && std::lround(v.g * 255) == colour.g &&
           std::lround(v.b * 255) == colour.b && std::lround(v.a * 255) == colour.a;
}

bool has_vertex(const std::vector<fed_vertex>& vertices, float x, float y, rgba colour)
{
    // A twentieth of a pixel absorbs float rounding between the drawing's transform and this
    // test's own double arithmetic.
    constexpr float tolerance = 0.05f;
    for (const fed_vertex& v : vertices)
        if (std::fabs(v.x - x) < tolerance && std::fabs(v.y - y) < tolerance &&
            same_colour(v, colour))
            return true;
    return false;
}

// A vertex at that place, in that colour, showing that corner of its picture.
bool has_vertex(const std::vector<fed_vertex>& vertices, float x, float y, rgba colour, float s,
                float t)
{
    // Texture coordinates are compared exactly, since the expected ones are always 0 or 1.
    constexpr float tolerance = 0.05f;
    for (const fed_vertex& v : vertices)
        if (std::fabs(v.x - x) < tolerance && std::fabs(v.y - y) < tolerance &&
            same_colour(v, colour) && v.s == s && v.t == t)
            return true;
    return false;
}

// The compass: centre of the dial and the artwork's scale onto the screen.
constexpr double dial_x = 136;
constexpr double dial_y = 319;
// Artwork of 1024 units is drawn 1000 pixels wide.
constexpr double dial_scale = 1000.0 / 1024.0;

struct point {
    double x, y;
};

// A corner on the screen and the corner of the picture drawn there.
struct corner {
    point at;
    float s, t;
};

// Corners of a rectangle given around the dial's centre, turned by degrees
// counter-clockwise, on the screen.
// The picture's first row is drawn at the top of its rectangle.
std::vector<corner> dial_corners(double x, double y, double w, double h, double degrees)
{
    // acos(−1) is π.
    const double radians = degrees * std::acos(-1.0) / 180;
    // t is 1 on the lower edge and 0 on the upper, which puts the picture's first row at the top.
    const corner unturned[] = {
        {{x, y}, 0, 1}, {{x + w, y}, 1, 1}, {{x + w, y + h}, 1, 0}, {{x, y + h}, 0, 0}};
    std::vector<corner> corners;
    for (const corner& c : unturned) {
        const point p = c.at;
        // A standard counter-clockwise rotation about the origin, then scaled and moved to the
        // dial's centre.
        corners.push_back(
            {{dial_x + dial_scale * (p.x * std::cos(radians) - p.y * std::sin(radians)),
              dial_y + dial_scale * (p.x * std::sin(radians) + p.y * std::cos(radians))},
             c.s,
             c.t});
    }
    return corners;
}

bool has_corners(const std::vector<fed_vertex>& vertices, const std::vector<corner>& corners,
                 rgba colour)
{
    // True only when all four corners are found with their texture coordinates.
    for (const corner& c : corners)
        if (!has_vertex(vertices, static_cast<float>(c.at.x), static_cast<float>(c.at.y), colour,
                        c.s, c.t))
            return false;
    return true;
}

std::vector<corner> rose_corners(double course)
{
    // The rose is a 220-unit square centred on the pivot.
    return dial_corners(-110, -110, 220, 220, course);
}
std::vector<corner> needle_corners(double course)
{
    // The needle spans x −64..64 and y −25..103 around the pivot, so its tip edge is 103 units
    // out.
    return dial_corners(-64, -25, 128, 128, course);
}

struct text_at {
    int x;
    int y;
    std::string text;
};

// The eight readouts in drawing order: date, time, latitude, longitude, the
// three speeds and the course.
std::vector<text_at> readouts(const std::string& date, const std::string& time,
                              const std::string& latitude, const std::string& longitude,
                              const std::string& knots, const std::string& kph,
                              const std::string& mph, const std::string& course, int course_x)
{
    // Every position is fixed except the course's x, which course_text_x gives for the course
    // text.
    return {{15, 470, date},   {15, 450, time}, {300, 131, latitude}, {300, 71, longitude},
            {537, 250, knots}, {537, 230, kph}, {537, 210, mph},      {course_x, 290, course}};
}

// 114 is course_text_x("084.4") from the table above; "360.0" is also five characters, hence 114
// for south_west too.
const std::vector<text_at> worked_example_readouts =
    readouts("23/03/2094", "12:35:19", "Latitude: 48:07.0", "Longitude: 011:31.0", "22.40 kn",
             "41.48 kph", "25.80 mph", "084.4", 114);
const std::vector<text_at> south_west_readouts =
    readouts("13/09/2098", "08:18:36", "Latitude: 37:51.6", "Longitude: 145:07.3", "0.00 kn",
             "0.00 kph", "0.00 mph", "360.0", 114);
// Before any fix, only the separators are drawn, and the empty course text is placed at 134.
const std::vector<text_at> first_frame_readouts = readouts(
    "//", "::", "Latitude: :.", "Longitude: :.", "0.00 kn", "0.00 kph", "0.00 mph", "", 134);

// The dashboard drawn from the receiver's fields as the test sets them; no
// frame polls a port.
class DashboardDrawing : public ::testing::Test {
protected:
    // Members are built in declaration order, so the GL context exists before the dashboard is
    // built and outlives it.
    osmesa_context context;
    gui dashboard;

    // Sets the fields from the sentence directly, with no port involved.
    void receive(const std::string& sentence) { ::receive(*dashboard.gps, sentence); }

    picture blank()
    {
        context.clear();
        return picture();
    }

    // Draws the frame again from the fields the last poll left, with the
    // pictures as the test has set them.
    picture redraw()
    {
        // draw_layers rather than draw, so no poll happens and the fields stay as receive or the
        // last frame left them.
        context.clear();
        dashboard.draw_layers();
        return picture();
    }

    // Every picture but the kept ones becomes fully transparent.
    void show_only(std::initializer_list<picture_member> kept)
    {
        // A fresh transparent texture on each call, shared by every blanked member.
        const GLuint transparent = solid_texture(clear);
        for (picture_member member : every_picture) {
            bool keep = false;
            for (picture_member k : kept)
                keep = keep || k == member;
            if (!keep)
                (dashboard.tex.*member).tex_id = transparent;
        }
    }

    void paint(picture_member member, rgba colour)
    {
        (dashboard.tex.*member).tex_id = solid_texture(colour);
    }

    // Each caption picture in its own colour, the frame art plain white, so
    // that captions and tints can be read off single pixels.
    void paint_captions_and_panel()
    {
        paint(&textures::tex_con, blue);
        paint(&textures::tex_dis, magenta);
        paint(&textures::tex_hnw, cyan);
        paint(&textures::tex_hne, yellow);
        paint(&textures::tex_hsw, violet);
        paint(&textures::tex_hse, orange);
        paint(&textures::tex_out, white);
    }

    // Each readout drawn alone in a fresh frame must match the frame's
    // pixels over that readout's cells.
    void expect_readouts(const picture& frame, const std::vector<text_at>& expected)
    {
        // Each readout's window is 16 rows high and 8 pixels per character plus one cell wide:
        // "084.4" at 114 reaches 162.
        for (const text_at& readout : expected) {
            SCOPED_TRACE(readout.text);
            context.clear();
            glColor4f(1, 1, 1, 1);
            dashboard.tex.showTxt(readout.x, readout.y, readout.text);
            const picture alone;
            const int right = readout.x + 8 * static_cast<int>(readout.text.size()) + 8;
            EXPECT_EQ(frame.differences(alone, readout.x, readout.y, right, readout.y + 16), 0);
        }
        // All readouts together must then match the whole frame, so that any stray drawing shows
        // up as a difference.
        context.clear();
        glColor4f(1, 1, 1, 1);
        for (const text_at& readout : expected)
            dashboard.tex.showTxt(readout.x, readout.y, readout.text);
        EXPECT_EQ(frame.differences(picture()), 0) << "something besides the readouts was drawn";
    }

    void expect_texts(const std::vector<text_at>& expected)
    {
        // Only the character picture stays visible, so only text can reach the frame.
        show_only({&textures::tex_chr});
        expect_readouts(redraw(), expected);
    }

    // Bars whose right end reads red over the green slat.
    int lit_bars()
    {
        // Probes x 650 at y 70, 89, … 431, one per bar; red outweighing green marks a lit bar.
        const picture frame = redraw();
        int lit = 0;
        for (int bar = 0; bar < 20; ++bar) {
            const rgba colour = frame.at(650, 70 + 19 * bar);
            lit += colour.r > colour.g;
        }
        return lit;
    }
};

// Whole frames, each polling a pseudo-terminal as the receiver: what the
// dashboard does with the port.
class DashboardFrame : public DashboardDrawing {
protected:
    pty_receiver receiver;

    // A frame's poll opens the path this variable names; unplug swaps it between frames. It is
    // unset afterwards, so later tests do not inherit it.
    DashboardFrame() { setenv("FIXWATCH_COM5", receiver.path().c_str(), 1); }
    ~DashboardFrame() override { unsetenv("FIXWATCH_COM5"); }

    void frame()
    {
        // draw polls the port once, then draws; see OnePollPerFrame.
        context.clear();
        dashboard.draw();
    }

    void frame_after(const std::string& sentence)
    {
        receiver.send_line(sentence);
        frame();
    }

    // Fifty empty lines: the receiver is connected, the poll reads all of
    // them and decodes nothing.
    void frame_without_sentence()
    {
        // Lines, but no sentence: the port opens and reads, yet no field changes.
        receiver.send(std::string(50, '\n'));
        frame();
    }

    // Opening anything below /dev/null fails, so the next frame finds the receiver gone.
    void unplug() { setenv("FIXWATCH_COM5", missing_port, 1); }
};

struct probe {
    const char* place;
    int x;
    int y;
};

// Screen points inside each painted region, read after paint_captions_and_panel.
const probe link_caption = {"link caption", 490, 437};
const probe hemisphere_caption = {"hemisphere caption", 822, 248};
const probe lozenge = {"link lozenge", 380, 440};
const probe north_wings = {"north wings", 740, 470};
const probe upper_stem = {"upper stem", 821, 300};
const probe west_wings = {"west wings", 730, 180};
const probe east_wings = {"east wings", 910, 180};
const probe south_wings = {"south wings", 740, 60};
const probe lower_stem = {"lower stem", 821, 200};

struct expected_colour {
    probe where;
    rgba colour;
};

void expect_colours(const picture& frame, std::initializer_list<expected_colour> expected)
{
    for (const expected_colour& e : expected) {
        SCOPED_TRACE(e.where.place);
        EXPECT_EQ(frame.at(e.where.x, e.where.y), e.colour);
    }
}

// The caption is the picture for the fix's quarter: north-east shows tex_hne in yellow. The wing
// and stem on each hemisphere the fix is in turn green, the opposite ones red. A connected link
// shows tex_con in blue and a green lozenge.
TEST_F(DashboardDrawing, CaptionsAndWingTintsFollowTheHemispheres)
{
    const struct {
        std::string sentence;
        rgba caption;
        rgba north;
        rgba west;
        rgba east;
        rgba south;
    } cases[] = {
        {worked_example, yellow, green, red, green, red},
        {south_west, violet, red, green, red, green},
        {rmc("4916.000", "N", "12311.000", "W"), cyan, green, green, red, red},
        {rmc("3352.000", "S", "15112.000", "E"), orange, red, red, green, green},
    };
    paint_captions_and_panel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        receive(c.sentence);
        expect_colours(redraw(), {{link_caption, blue},
                                  {hemisphere_caption, c.caption},
                                  {lozenge, green},
                                  {north_wings, c.north},
                                  {upper_stem, c.north},
                                  {west_wings, c.west},
                                  {east_wings, c.east},
                                  {south_wings, c.south},
                                  {lower_stem, c.south}});
    }
}

// One bar per whole knot, capped at twenty: 22.4 kn lights all 20, 19.9 lights 19, 5.9 lights 5
// and 0.4 lights none.
TEST_F(DashboardDrawing, MeterLightsOneBarPerWholeKnotUpToTwenty)
{
    paint_captions_and_panel();
    const struct {
        std::string sentence;
        int bars;
    } cases[] = {
        {worked_example, 20},
        {south_west, 0},
        {rmc("4807.038", "N", "01131.000", "E", "005.9"), 5},
        {rmc("4807.038", "N", "01131.000", "E", "000.4"), 0},
        {rmc("4807.038", "N", "01131.000", "E", "019.9"), 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        receive(c.sentence);
        EXPECT_EQ(lit_bars(), c.bars);
    }
}

TEST_F(DashboardDrawing, WorkedExampleReadouts)
{
    receive(worked_example);
    expect_texts(worked_example_readouts);
}

TEST_F(DashboardDrawing, SouthernWesternReadouts)
{
    receive(south_west);
    expect_texts(south_west_readouts);
}

// The white needle always stays at 0, while the rose and the red needle turn by the course.
TEST_F(DashboardDrawing, CompassTurnsRoseAndRedNeedleByTheCourse)
{
    const struct {
        std::string sentence;
        double course;
    } cases[] = {
        {worked_example, 84.4},
        {south_west, 360},
        {rmc("4807.038", "N", "01131.000", "E", "000.0", "090.0"), 90},
        {rmc("4807.038", "N", "01131.000", "E", "000.0", "-10.0"), -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        receive(c.sentence);
        const std::vector<fed_vertex> vertices = feedback_of([&] { dashboard.draw_layers(); });
        EXPECT_TRUE(has_corners(vertices, rose_corners(c.course), white));
        EXPECT_TRUE(has_corners(vertices, needle_corners(0), white));
        EXPECT_TRUE(has_corners(vertices, needle_corners(c.course), red));
        // A course of 360 puts the corners back where 0 puts them, so the checks that nothing
        // stays at 0 only hold for other courses.
        if (std::fmod(c.course, 360) != 0) {
            EXPECT_FALSE(has_corners(vertices, rose_corners(0), white));
            EXPECT_FALSE(has_corners(vertices, needle_corners(0), red));
        }
    }
}

TEST_F(DashboardDrawing, CourseOfNinetyPutsEastAtTheTopAndTheRedNeedleLeft)
{
    receive(rmc("4807.038", "N", "01131.000", "E", "000.0", "090.0"));
    const std::vector<fed_vertex> vertices = feedback_of([&] { dashboard.draw_layers(); });
    // The red needle's top edge, 103 artwork units above the pivot, stands
    // left of the dial's centre; the rose picture's top-right and
    // bottom-right corners, its E side, are at the top of the dial.
    const float needle_top_x = static_cast<float>(dial_x - 103 * dial_scale);
    // The needle's tip corner (−64, 103), turned 90 degrees, lands at (−103, −64): left of the
    // pivot. Likewise the rose's (110, −110) goes to (110, 110) and (110, 110) to (−110, 110).
    EXPECT_TRUE(has_vertex(vertices, needle_top_x, static_cast<float>(dial_y - 64 * dial_scale),
                           red, 0, 0));
    EXPECT_TRUE(has_vertex(vertices, needle_top_x, static_cast<float>(dial_y + 64 * dial_scale),
                           red, 1, 0));
    const float rose_left = static_cast<float>(dial_x - 110 * dial_scale);
    const float rose_right = static_cast<float>(dial_x + 110 * dial_scale);
    const float rose_top = static_cast<float>(dial_y + 110 * dial_scale);
    EXPECT_TRUE(has_vertex(vertices, rose_left, rose_top, white, 1, 0));
    EXPECT_TRUE(has_vertex(vertices, rose_right, rose_top, white, 1, 1));
}

TEST_F(DashboardFrame, FirstFrameBeforeAnySentence)
{
    frame_without_sentence();
    EXPECT_TRUE(dashboard.gps->connected);

    // Nothing decoded: rose and red needle at 0, and the 32-pixel ring from (52, 240) to (84,
    // 272).
    const std::vector<fed_vertex> vertices = feedback_of([&] { dashboard.draw_layers(); });
    EXPECT_TRUE(has_corners(vertices, rose_corners(0), white));
    EXPECT_TRUE(has_corners(vertices, needle_corners(0), red));
    EXPECT_TRUE(has_vertex(vertices, 52, 240, red)) << "marker at its zero position";
    EXPECT_TRUE(has_vertex(vertices, 84, 272, red));

    // With no hemisphere flags set, the caption is tex_hse, painted orange.
    paint_captions_and_panel();
    expect_colours(redraw(), {{link_caption, blue}, {hemisphere_caption, orange}});
    expect_texts(first_frame_readouts);
}

TEST_F(DashboardFrame, PortThatDoesNotOpenKeepsTheLastDecodedReadouts)
{
    // Decode a fix, then make the port fail on the next frame.
    frame_after(worked_example);
    unplug();
    frame();
    EXPECT_FALSE(dashboard.gps->connected);

    paint_captions_and_panel();
    // The link turns to tex_dis in magenta with a red lozenge, while the hemisphere caption and
    // wings keep the last fix's tints.
    expect_colours(redraw(), {{link_caption, magenta},
                              {lozenge, red},
                              {hemisphere_caption, yellow},
                              {north_wings, green},
                              {east_wings, green}});
    expect_texts(worked_example_readouts);
}

// The dashboard is constructed only after the variable names the missing port.
TEST_F(DashboardFrame, DashboardIsBuiltAndDrawsWithoutAPort)
{
    unplug();
    gui unplugged;
    context.clear();
    unplugged.draw();
    EXPECT_FALSE(unplugged.gps->connected);
    (unplugged.tex.tex_dis).tex_id = solid_texture(magenta);
    context.clear();
    unplugged.draw_layers();
    EXPECT_EQ(picture().at(link_caption.x, link_caption.y), magenta);
}

TEST_F(DashboardFrame, OnePollPerFrame)
{
    // Both sentences arrive before the first frame polls.
    receiver.send_line(worked_example);
    receiver.send_line(south_west);
    frame();
    EXPECT_TRUE(dashboard.gps->north) << "the first sentence is the one decoded";
    // The first poll decodes only worked_example; the second sentence and two bytes more are still
    // unread.
    EXPECT_EQ(receiver.pending(), static_cast<int>(std::string(south_west).size()) + 2);
    frame();
    EXPECT_FALSE(dashboard.gps->north);
    EXPECT_EQ(receiver.pending(), 0);
}

struct marker_frame_case {
    std::string sentence;
    float x;
    float y;
};

TEST_F(DashboardDrawing, RedRingStandsAtTheMarkerCorner)
{
    // 4916.900 lands where 4916.000 does, so the fraction of a minute does not move the marker.
    const marker_frame_case cases[] = {
        {rmc("4916.000", "N", "12311.000", "W"), 709.824097f, 376.851868f},
        {rmc("4916.900", "N", "12311.000", "W"), 709.824097f, 376.851868f},
        {rmc("3352.000", "S", "15112.000", "E"), 472.0f, 145.925934f},
        {rmc("0000.000", "N", "01800.000", "W"), 2.0f, 240},
        {rmc("8600.000", "S", "00000.000", "E"), 52, 1.1111145f},
        {rmc("9500.000", "N", "00000.000", "E"), 52, 3.8888855f},
    };
    show_only({&textures::tex_tgt});
    for (const marker_frame_case& c : cases) {
        SCOPED_TRACE(c.sentence);
        receive(c.sentence);
        const picture drawn = redraw();

        // Draws the ring alone at the expected corner in red; the redrawn frame must match it
        // everywhere.
        context.clear();
        glColor4f(1, 0, 0, 1);
        dashboard.tex.showPic(dashboard.tex.tex_tgt.tex_id, c.x, c.y, 32, 32);
        const picture ring_alone;
        EXPECT_EQ(drawn.differences(ring_alone), 0);
        const int left = static_cast<int>(c.x);
        const int bottom = static_cast<int>(c.y);
        // Also checks that the ring really drew, since a transparent ring would match the ring
        // drawn alone as well.
        EXPECT_GT(drawn.differences(blank(), left, bottom, left + 32, bottom + 32), 0)
            << "the ring shows";
    }
}

// Connected frames, empty polls and unplugged frames must all leave the stack depth as they found
// it, the current colour opaque white and the modelview matrix the identity.
TEST_F(DashboardFrame, ManyFramesLeaveMatrixStackAndColourAsFound)
{
    GLint depth_before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
    for (int i = 0; i < 10; ++i) {
        frame_after(i % 2 ? worked_example : south_west);
        frame_without_sentence();
    }
    unplug();
    for (int i = 0; i < 10; ++i)
        frame();

    GLint depth_after = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
    EXPECT_EQ(depth_after, depth_before);

    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[1], 1);
    EXPECT_EQ(colour[2], 1);
    EXPECT_EQ(colour[3], 1);

    GLfloat matrix[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    // In a column-major 4 by 4 matrix, elements 0, 5, 10 and 15 form the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i % 5 == 0 ? 1 : 0) << "modelview element " << i;
}

TEST_F(DashboardDrawing, QuadsOfTheWorkedExampleFrame)
{
    receive(worked_example);
    // 2 + 150 + 5 + 85 + 2 = 244. The 150 are 14 + 16 + 120, and the bar passes sum as 11 + 2 ×
    // (10 + … + 2) + 1 = 120. The readouts give 10 + 8 + 17 + 19 + 8 + 9 + 9 + 5 = 85 characters.
    const unsigned quads = context.primitives_sent([&] { dashboard.draw_layers(); });
    // Map and marker; the panel's 14 regions, 16 slats and 120 passes over
    // its 20 bars (11, 10, 10, 9, 9 ... 2, 2, 1); two captions, the rose and
    // two needles; one quad per character of the 85 readout characters; two
    // logos.
    EXPECT_EQ(quads, 2u + 150u + 5u + 85u + 2u);
}

}  // namespace
