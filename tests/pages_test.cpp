// The Satellites and Sentences pages drawn off-screen: where the discs and
// bars go, what is filled and what is open, the colours of the lines, and
// the GL state the pages leave behind.
#include "satellites_page.h"
#include "sentence_log.h"
#include "sentences_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_readback.h"
#include "osmesa_context.h"
#include "sentences.h"

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

// A fixed start, so that the times the pages show are exact.
const clock_type::time_point start = clock_type::time_point() + 1000h;

// ---------------------------------------------------------------------------
// The log of lines and how a line is shown.

TEST(SentenceLog, KeepsTheLastTwentyLinesOldestFirst)
{
    sentence_log log;
    // Each line is fed with the trailing carriage return a port delivers, and the expectations
    // below show that the stored text keeps it.
    for (int i = 0; i < 25; ++i)
        log.take_line(checked("GPTXT,01,01,02,line " + std::to_string(i)) + "\r");
    ASSERT_EQ(log.lines().size(), 20u);
    EXPECT_EQ(log.lines().front().text, checked("GPTXT,01,01,02,line 5") + "\r");
    EXPECT_EQ(log.lines().back().text, checked("GPTXT,01,01,02,line 24") + "\r");
}

TEST(SentenceLog, EachLineWithItsVerdict)
{
    // Each case goes in by take_line or, if `cut`, by take_cut_line. The stored text must equal
    // what went in, byte for byte, and carry the case's verdict.
    const struct {
        const char* what;
        std::string line;
        bool cut;
        line_verdict verdict;
    } cases[] = {
        {"a whole sentence", worked_example + "\r", false, line_verdict::sentence},
        {"a wrong checksum", "$GPGSV,1,1,01,07,45,090,40*00\r", false, line_verdict::checksum},
        {"not NMEA", "hello\x01world\r", false, line_verdict::not_nmea},
        {"a line the port cut", "$GPGSV,1,1,01,07,4", true, line_verdict::cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log for each case, so that lines()[0] is always that case's line.
        sentence_log log;
        if (c.cut)
            log.take_cut_line(c.line);
        else
            log.take_line(c.line);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, c.line);
        EXPECT_EQ(log.lines()[0].verdict, c.verdict);
    }
}

TEST(SentenceLog, ASilentPortsEmptyLineIsNoLine)
{
    sentence_log log;
    // Neither an empty string nor a lone carriage return may add an entry.
    log.take_line("");
    log.take_line("\r");
    EXPECT_TRUE(log.lines().empty());
}

TEST(ShownText, NonPrintableBytesEscapedAndLongLinesMarked)
{
    // Meant to be wider than sentence_rows::widest_text. The shown text keeps widest_text - 1 of
    // its characters and marks the cut with '>', widest_text characters in all.
    const std::string long_line(200, 'A');
    const struct {
        std::string line;
        std::string shown;
    } cases[] = {
        {"$GPGGA,1*00\r", "$GPGGA,1*00"},
        {"$GPGGA,1*00\r\r", "$GPGGA,1*00"},
        {"a\tb", "a\\tb"},
        {"a\rb\r", "a\\rb"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[0m", "\\x1B[0m"},
        {"\xff\x80", "\\xFF\\x80"},
        {std::string("\x07\\\x00", 3), "\\x07\\\\\\x00"},
        {"\\s:r1*5A\\$GPGGA", "\\\\s:r1*5A\\\\$GPGGA"},
        {long_line, std::string(sentence_rows::widest_text - 1, 'A') + ">"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The rules the cases pin down: trailing carriage returns are dropped, however many; a tab
        // or an inner one becomes \t or \r; other control bytes and bytes from 0x80 up become \xHH
        // in upper-case hex; a backslash is doubled, so an escape in the text can't be mistaken
        // for one added in display.
        EXPECT_EQ(shown_text(c.line), c.shown);
    }
}

TEST(ClockText, MinutesAndSecondsAndHours)
{
    const struct {
        clock_type::duration elapsed;
        const char* text;
    } cases[] = {{0s, "0:00"}, {9s, "0:09"}, {134s, "2:14"}, {3599s, "59:59"}, {3729s, "1:02:09"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(clock_text(c.elapsed), c.text);
    }
}

TEST(SkyPlot, NorthUpEastRightZenithInTheMiddle)
{
    using namespace sky_plot;
    // The distance from the centre falls linearly with elevation, r * (90 - e) / 90: 30 degrees
    // gives 2/3 r and 60 degrees 1/3 r. Azimuth turns from north, toward larger y, to east, toward
    // larger x. 360 wraps back to north, and any azimuth at 90 degrees lands on the centre. At
    // 45/45 the offset is r/2 on each axis, times sin 45 = sqrt(0.5).
    const float r = horizon_radius;
    const struct {
        int elevation, azimuth;
        float x, y;
    } cases[] = {
        {90, 0, centre_x, centre_y},
        {90, 123, centre_x, centre_y},
        {0, 0, centre_x, centre_y + r},
        {0, 90, centre_x + r, centre_y},
        {0, 180, centre_x, centre_y - r},
        {0, 270, centre_x - r, centre_y},
        {0, 360, centre_x, centre_y + r},
        {30, 90, centre_x + r * 2 / 3, centre_y},
        {60, 0, centre_x, centre_y + r / 3},
        {45, 45, centre_x + r / 2 * std::sqrt(0.5f), centre_y + r / 2 * std::sqrt(0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.elevation) + " " + std::to_string(c.azimuth));
        const point p = position(c.elevation, c.azimuth);
        // The tolerance absorbs float rounding in the trigonometry.
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3);
    }
}

// ---------------------------------------------------------------------------
// Pages drawn off-screen.

struct rgb {
    // Channels as bytes, 0 to 255.
    int r, g, b;
};

rgb rgb_of(const page::colour& c)
{
    // Each channel is scaled to 255 and rounded to the nearest integer, halves away from zero, so
    // 0.5 becomes 127.5 and then 128.
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

bool has_colour(const fed_vertex& v, const page::colour& c)
{
    const rgb want = rgb_of(c);
    // The vertex colour is put through the same rounding, so float noise from feedback doesn't
    // matter as long as both land on the same byte.
    return std::lround(v.r * 255) == want.r && std::lround(v.g * 255) == want.g &&
           std::lround(v.b * 255) == want.b;
}

bool pixel_is(const std::array<unsigned char, 4>& pixel, const page::colour& c)
{
    const rgb want = rgb_of(c);
    // Alpha, pixel[3], is not compared.
    return pixel[0] == want.r && pixel[1] == want.g && pixel[2] == want.b;
}

// A text as drawn: its glyph quads decoded back into characters, with the
// place of the first cell and the colour.
struct drawn_text {
    int x, y;
    std::string text;
    // The bottom-left vertex of the text's first glyph. Only its r, g and b are read, through
    // has_colour.
    fed_vertex colour;
};

// One glyph's width in the texture's s coordinate, 16 parts of 2048. Glyph c starts at s = (c -
// 32) * glyph_s; for example, 'A' (65) starts at 33 * glyph_s.
constexpr float glyph_s = 16.0f / 2048;

// Feedback gives each quad as two triangles: top-right, top-left,
// bottom-right, then top-left, bottom-left, bottom-right. A glyph's second
// triangle holds its cell's place and its character.
std::vector<drawn_text> texts_in(const std::vector<std::vector<fed_vertex>>& polygons)
{
    std::vector<drawn_text> texts;
    for (const std::vector<fed_vertex>& triangle : polygons) {
        // Anything other than a triangle, such as a line or a point, can't be half of a glyph
        // quad.
        if (triangle.size() != 3)
            continue;
        // Named after the second triangle's order. A glyph's first triangle, and any other shape,
        // fails the test below.
        const fed_vertex& top_left = triangle[0];
        const fed_vertex& bottom_left = triangle[1];
        const fed_vertex& bottom_right = triangle[2];
        // A glyph half has a vertical left edge 16 units tall, a bottom edge 16 units wide, s
        // spanning exactly one glyph, and t at 0 on top and 1 below.
        const bool glyph = std::fabs(top_left.x - bottom_left.x) < 0.1f &&
                           std::fabs(top_left.y - bottom_left.y - 16) < 0.1f &&
                           std::fabs(bottom_right.x - bottom_left.x - 16) < 0.1f &&
                           std::fabs(bottom_right.y - bottom_left.y) < 0.1f &&
                           std::fabs(bottom_right.s - bottom_left.s - glyph_s) < 1e-6f &&
                           top_left.t == 0 && bottom_left.t == 1 && bottom_right.t == 1;
        if (!glyph)
            continue;
        // The bottom-left corner gives the cell's place, rounded to whole units.
        const int x = static_cast<int>(std::lround(bottom_left.x));
        const int y = static_cast<int>(std::lround(bottom_left.y));
        // Inverts the texture layout above. For example, s = 33 * glyph_s gives 33 + 32 = 65, 'A'.
        const char character = static_cast<char>(std::lround(bottom_left.s / glyph_s) + 32);
        // Cells advance 8 units, though each quad is 16 wide. A character joins the last text only
        // on the same row, at its start plus 8 per character so far. For example, "ab" at x = 100
        // takes a glyph at 116. Anything else starts a new text, so this relies on glyphs arriving
        // left to right.
        if (!texts.empty() && texts.back().y == y &&
            texts.back().x + 8 * static_cast<int>(texts.back().text.size()) == x)
            texts.back().text += character;
        else
            texts.push_back({x, y, std::string(1, character), bottom_left});
    }
    return texts;
}

const drawn_text* find_text(const std::vector<drawn_text>& texts, const std::string& text)
{
    // Returns the first exact match. The pointer points into `texts` and is valid only while that
    // vector lives and is not changed.
    for (const drawn_text& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// A satellite as GSV lists it.
struct in_view {
    int prn, elevation, azimuth;
    std::string signal;
};

// One whole GSV cycle of a talker, four satellites a sentence.
std::vector<std::string> gsv_cycle(const std::string& talker, const std::vector<in_view>& sky)
{
    // The number of sentences is the count rounded up to fours, but at least one, so an empty sky
    // still gives one GSV with a count of 0. For example, five satellites give (5 + 3) / 4 = 2
    // sentences.
    const std::size_t sentences = std::max<std::size_t>(1, (sky.size() + 3) / 4);
    std::vector<std::string> cycle;
    for (std::size_t n = 0; n < sentences; ++n) {
        // Sentence count, this sentence's number from 1, and the total in view. For example,
        // "GPGSV,2,1,5" for the first of two.
        std::string body = talker + "GSV," + std::to_string(sentences) + "," +
                           std::to_string(n + 1) + "," + std::to_string(sky.size());
        // Sentence n carries satellites n*4 up to n*4 + 3, or fewer in the last one.
        for (std::size_t i = n * 4; i < std::min(sky.size(), n * 4 + 4); ++i)
            body += "," + std::to_string(sky[i].prn) + "," + std::to_string(sky[i].elevation) +
                    "," + std::to_string(sky[i].azimuth) + "," + sky[i].signal;
        cycle.push_back(checked(body));
    }
    return cycle;
}

// GSA naming the satellites used, with DOPs.
std::string gsa(const std::vector<int>& used)
{
    // Mode A and fix type 3, then twelve PRN slots, then PDOP, HDOP and VDOP.
    std::string body = "GPGSA,A,3";
    // Unused slots stay empty. A thirteenth PRN or later would be left out.
    for (std::size_t i = 0; i < 12; ++i)
        body += "," + (i < used.size() ? std::to_string(used[i]) : std::string());
    return checked(body + ",1.50,0.90,1.20");
}

class PageDrawing : public ::testing::Test {
protected:
    // Declared first, so it is built before tex and receiver, since members are built in
    // declaration order.
    osmesa_context context;
    textures tex;
    gps_device receiver{gps_source{"", find_the_speed}};

    // A line received at the given time after the start.
    void receive(const std::string& line, clock_type::duration after = 0s)
    {
        // The same line, with the port's carriage return, goes both to the parser, stamped with
        // its time after `start`, and to the sentence log the Sentences page reads.
        receiver.receiver.take_line(line + "\r", start + after);
        receiver.sentences.take_line(line + "\r");
    }

    void receive_all(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            receive(line);
    }

    std::function<void()> satellites_page(clock_type::duration after = 1s)
    {
        // Captures `this`, so the closure must not outlive the fixture. By default the page is
        // drawn one second after the start.
        return [this, after] { draw_satellites_page(tex, receiver, start + after); };
    }

    std::function<void()> sentences_page()
    {
        return [this] { draw_sentences_page(tex, receiver); };
    }

    void draw(const std::function<void()>& page)
    {
        // The clear comes first, so pixel reads see this page alone.
        context.clear();
        page();
    }
};

// Every vertex of the colour within the sky plot's horizon.
std::vector<fed_vertex> in_the_sky(const std::vector<std::vector<fed_vertex>>& polygons,
                                   const page::colour& c)
{
    // Keeps vertices of the colour within horizon_radius + 12 of the centre. The margin takes in
    // the edge of a disc sitting on the horizon itself.
    std::vector<fed_vertex> found;
    for (const std::vector<fed_vertex>& polygon : polygons)
        for (const fed_vertex& v : polygon)
            if (has_colour(v, c) && std::hypot(v.x - sky_plot::centre_x, v.y - sky_plot::centre_y) <
                                        sky_plot::horizon_radius + 12)
                found.push_back(v);
    return found;
}

TEST_F(PageDrawing, EachSatelliteSitsWhereElevationAndAzimuthPutIt)
{
    const page::colour gps = system_colour(gnss_system::gps);
    const struct {
        const char* what;
        int elevation, azimuth;
        bool used;
    } cases[] = {
        {"zenith, used", 90, 0, true},
        {"zenith, not used", 90, 0, false},
        {"north on the horizon", 0, 0, true},
        {"east on the horizon", 0, 90, false},
        {"south at 30 degrees", 30, 180, true},
        {"west at 60 degrees", 60, 270, false},
        {"north-east at 45 degrees", 45, 45, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Called before each case, so the cases don't share satellites.
        receiver.receiver.restart();
        receive_all(gsv_cycle("GP", {{7, c.elevation, c.azimuth, "40"}}));
        // An empty GSA leaves PRN 7 seen but not used.
        receive(gsa(c.used ? std::vector<int>{7} : std::vector<int>{}));
        const sky_plot::point expected = sky_plot::position(c.elevation, c.azimuth);

        // The mean of the disc's vertices must fall within half a unit of where sky_plot::position
        // puts it.
        const std::vector<fed_vertex> disc = in_the_sky(feedback_polygons(satellites_page()), gps);
        ASSERT_FALSE(disc.empty());
        double x = 0, y = 0;
        for (const fed_vertex& v : disc) {
            x += v.x;
            y += v.y;
        }
        EXPECT_NEAR(x / disc.size(), expected.x, 0.5);
        EXPECT_NEAR(y / disc.size(), expected.y, 0.5);
        // A filled disc is a fan about its centre; an open one leaves it.
        const bool centre_drawn = std::any_of(disc.begin(), disc.end(), [&](const fed_vertex& v) {
            // Within 3 units of the expected centre counts as the centre.
            return std::hypot(v.x - expected.x, v.y - expected.y) < 3;
        });
        EXPECT_EQ(centre_drawn, c.used);
    }
}

TEST_F(PageDrawing, UsedSatellitesFilledAndOthersOpen)
{
    const page::colour gps = system_colour(gnss_system::gps);
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used ? "used" : "not used");
        receiver.receiver.restart();
        receive_all(gsv_cycle("GP", {{7, 90, 0, "40"}}));
        receive(gsa(used ? std::vector<int>{7} : std::vector<int>{}));
        draw(satellites_page());
        // A zenith satellite sits on the plot's centre.
        const int x = static_cast<int>(sky_plot::centre_x);
        const int y = static_cast<int>(sky_plot::centre_y);
        // The centre takes the GPS colour only when the disc is filled.
        EXPECT_EQ(pixel_is(context.pixel(x, y), gps), used);
        // The ring: five and a half units out, in the disc's colour either way.
        EXPECT_TRUE(pixel_is(context.pixel(x + 5, y), gps));
        // A pixel's centre lies half a unit past its index, so columns x + 5 and x - 6 both have
        // centres 5.5 units from x.
        EXPECT_TRUE(pixel_is(context.pixel(x - 6, y), gps));
    }
}

// The polygons of the colour that stand on the bars' baseline.
std::vector<std::vector<fed_vertex>> bars_of(const std::vector<std::vector<fed_vertex>>& polygons,
                                             const page::colour& c)
{
    std::vector<std::vector<fed_vertex>> bars;
    for (const std::vector<fed_vertex>& polygon : polygons) {
        // The whole polygon must be in the colour, inside the bars' area, and at or above the
        // baseline, with 0.1 unit of tolerance.
        const bool in_bars = std::all_of(polygon.begin(), polygon.end(), [&](const fed_vertex& v) {
            return has_colour(v, c) && v.x >= signal_bars::area_left &&
                   v.x <= signal_bars::area_right && v.y >= signal_bars::baseline - 0.1f;
        });
        if (in_bars)
            bars.push_back(polygon);
    }
    return bars;
}

struct extent {
    // Starts inverted, so the first vertex sets all four sides. An empty input leaves it inverted.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};

extent extent_of(const std::vector<std::vector<fed_vertex>>& polygons)
{
    extent e;
    for (const std::vector<fed_vertex>& polygon : polygons)
        for (const fed_vertex& v : polygon) {
            e.left = std::min(e.left, v.x);
            e.right = std::max(e.right, v.x);
            e.bottom = std::min(e.bottom, v.y);
            e.top = std::max(e.top, v.y);
        }
    return e;
}

TEST_F(PageDrawing, BarHeightsFollowTheSignalAndUnusedBarsAreOutlined)
{
    const page::colour galileo = system_colour(gnss_system::galileo);
    const struct {
        const char* signal;
        bool used;
        float height;  // 0 to 50 dB-Hz over the full scale
    } cases[] = {
        {"50", true, 50 * signal_bars::units_per_db_hz},
        {"33", true, 33 * signal_bars::units_per_db_hz},
        {"10", false, 10 * signal_bars::units_per_db_hz},
        {"45", false, 45 * signal_bars::units_per_db_hz},
        {"1", true, 1 * signal_bars::units_per_db_hz},
        {"62", true, 50 * signal_bars::units_per_db_hz},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        receiver.receiver.restart();
        // Galileo's talker GA, PRN 11, at elevation 40 and azimuth 100.
        receive_all(gsv_cycle("GA", {{11, 40, 100, c.signal}}));
        // The trailing 3 is the NMEA system ID for Galileo. PRN 11 is listed as used only when the
        // case says so.
        receive(checked(std::string("GNGSA,A,3,") + (c.used ? "11" : "") +
                        ",,,,,,,,,,,,1.50,0.90,1.20,3"));
        const std::vector<std::vector<fed_vertex>> bar =
            bars_of(feedback_polygons(satellites_page()), galileo);
        // One quad filled, or four round its edges: two triangles each.
        EXPECT_EQ(bar.size(), c.used ? 2u : 8u);
        const extent e = extent_of(bar);
        EXPECT_NEAR(e.bottom, signal_bars::baseline, 0.01);
        // For example, "33" must stand 33 * units_per_db_hz tall, while "62" is clipped to the 50
        // dB-Hz full scale.
        EXPECT_NEAR(e.top - e.bottom, c.height, 0.01);

        // Redrawn to pixels, the middle of a filled bar is the bar's colour, and the middle of an
        // outlined one is not.
        draw(satellites_page());
        const int middle_x = static_cast<int>((e.left + e.right) / 2);
        const int middle_y = static_cast<int>((e.bottom + e.top) / 2);
        EXPECT_EQ(pixel_is(context.pixel(middle_x, middle_y), galileo), c.used);
    }
}

TEST_F(PageDrawing, SatellitesWithoutSignalGetADashAndNoBar)
{
    const page::colour beidou = system_colour(gnss_system::beidou);
    for (const char* signal : {"", "0"}) {
        SCOPED_TRACE(signal);
        receiver.receiver.restart();
        receive_all(gsv_cycle("GB", {{21, 40, 100, signal}}));
        const std::vector<std::vector<fed_vertex>> polygons = feedback_polygons(satellites_page());
        const std::vector<drawn_text> texts = texts_in(polygons);
        // The dash is picked out by its text and its BeiDou colour.
        const auto dash = std::find_if(texts.begin(), texts.end(), [&](const drawn_text& t) {
            return t.text == "-" && has_colour(t.colour, beidou);
        });
        ASSERT_NE(dash, texts.end());
        // The dash's cell sits 2 units above the baseline.
        EXPECT_EQ(dash->y, signal_bars::baseline + 2);
        // The dash's glyph quad is the only thing of that colour there.
        EXPECT_EQ(bars_of(polygons, beidou).size(), 2u);
        // The glyph is 16 tall from baseline + 2, so it tops out at baseline + 18, below where any
        // real bar would reach.
        EXPECT_LT(extent_of(bars_of(polygons, beidou)).top, signal_bars::baseline + 20);
    }
}

TEST_F(PageDrawing, ALineMarksTheSignalThatAFixWants)
{
    // Nothing has been received, so the line is drawn with no satellites at all.
    const std::vector<std::vector<fed_vertex>> polygons = feedback_polygons(satellites_page());
    const float level = signal_bars::baseline + 33 * signal_bars::units_per_db_hz;
    // A green polygon at most 2 units thick, straddling the 33 dB-Hz level and spanning the bars'
    // whole width.
    const bool line_drawn =
        std::any_of(polygons.begin(), polygons.end(), [&](const std::vector<fed_vertex>& p) {
            const extent e = extent_of({p});
            return std::all_of(p.begin(), p.end(),
                               [](const fed_vertex& v) { return has_colour(v, page::green); }) &&
                   e.bottom < level && e.top > level && e.top - e.bottom <= 2 &&
                   e.left <= signal_bars::area_left && e.right >= signal_bars::area_right;
        });
    EXPECT_TRUE(line_drawn);
    const std::vector<drawn_text> texts = texts_in(polygons);
    // The level is labelled with its number, in the line's colour.
    const drawn_text* label = find_text(texts, "33");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(has_colour(label->colour, page::green));
}

TEST_F(PageDrawing, TheFixAndTheTimeToItCountingUpWhileWaiting)
{
    // An RMC with status V and a GGA with quality 0 at the start: no fix yet.
    receive(checked("GPRMC,120000.000,V,,,,,,,010100,,"), 0s);
    receive(checked("GPGGA,120000.000,,,,,0,00,,,M,,M,,"), 0s);
    std::vector<drawn_text> texts = texts_in(feedback_polygons(satellites_page(134s)));
    EXPECT_NE(find_text(texts, "Waiting"), nullptr);
    // Drawn 134 s after the start, the wait reads "2:14".
    EXPECT_NE(find_text(texts, "2:14"), nullptr);
    EXPECT_NE(find_text(texts, "none"), nullptr);

    // At 150 s the GGA brings quality 2 (DGPS), 4 satellites, HDOP 0.90 and an altitude of 545.4,
    // and the GSA brings fix type 3.
    receive(gsa({3, 7, 11, 19}), 150s);
    receive(checked("GPGGA,120230.000,4807.038,N,01131.000,E,2,04,0.90,545.4,M,46.9,M,,"), 150s);
    receive(checked("GPRMC,120230.000,A,4807.038,N,01131.000,E,000.0,000.0,010100,,"), 150s);
    // Drawn at 200 s, the time to first fix must still read 150 s, "2:30", and not go on counting.
    texts = texts_in(feedback_polygons(satellites_page(200s)));
    for (const char* shown :
         {"First fix", "2:30", "3D", "DGPS", "0.90", "1.50", "1.20", "545.4 m"}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(find_text(texts, shown), nullptr);
    }
}

TEST_F(PageDrawing, SystemsSeenAndUsedAndTheirKey)
{
    // GPS has 3 seen and 2 used (3 and 7). GLONASS 71 has no signal but still counts as seen,
    // giving 2 seen and 0 used.
    receive_all(gsv_cycle("GP", {{3, 10, 10, "30"}, {7, 20, 20, "35"}, {11, 30, 30, "40"}}));
    receive_all(gsv_cycle("GL", {{70, 40, 40, "25"}, {71, 50, 50, ""}}));
    receive(gsa({3, 7}));
    const std::vector<drawn_text> texts = texts_in(feedback_polygons(satellites_page()));
    const struct {
        const char* name;
        const char* seen;
        const char* used;
    } rows[] = {{"GPS", "3", "2"},    {"GLONASS", "2", "0"}, {"Galileo", "0", "0"},
                {"BeiDou", "0", "0"}, {"QZSS", "0", "0"},    {"SBAS", "0", "0"},
                {"NavIC", "0", "0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const drawn_text* name = find_text(texts, row.name);
        ASSERT_NE(name, nullptr);
        // Every text right of the name on its row, in drawing order. It must be exactly the seen
        // count, then the used count.
        std::vector<std::string> on_the_row;
        for (const drawn_text& t : texts)
            if (t.y == name->y && t.x > name->x)
                on_the_row.push_back(t.text);
        EXPECT_EQ(on_the_row, (std::vector<std::string>{row.seen, row.used}));
    }
}

// WCAG's contrast ratio of two colours.
double luminance(double r, double g, double b)
{
    const auto linear = [](double c) {
        // sRGB to linear light, per WCAG's relative luminance.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

TEST_F(PageDrawing, SystemColoursStandOutFromTheGlass)
{
    draw(satellites_page());
    // The glass of the sky plot between its rings, and the bars' plate
    // between its grid lines, clear of the text that says no satellite is in
    // view: where the map's land shows through most.
    std::vector<std::array<unsigned char, 4>> glass;
    // Twelve points at radii 25, 75 and 125 on the four diagonal bearings. The bearing turns from
    // north (y, via cos) toward east (x, via sin), as the sky plot does.
    for (const float radius : {25.0f, 75.0f, 125.0f})
        for (const int azimuth : {45, 135, 225, 315}) {
            const float bearing = static_cast<float>(azimuth) * 3.14159265f / 180;
            glass.push_back(
                context.pixel(static_cast<int>(sky_plot::centre_x + radius * std::sin(bearing)),
                              static_cast<int>(sky_plot::centre_y + radius * std::cos(bearing))));
        }
    // Columns 500 to 940 in steps of 40 give 12, at 4 signal levels each: 48 samples.
    for (int x = 500; x < 950; x += 40)
        for (const int db_hz : {5, 25, 35, 45})
            glass.push_back(context.pixel(
                x, static_cast<int>(signal_bars::baseline + db_hz * signal_bars::units_per_db_hz)));
    double brightest = 0;
    for (const auto& p : glass)
        brightest = std::max(brightest, luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0));

    for (gnss_system system :
         {gnss_system::gps, gnss_system::glonass, gnss_system::galileo, gnss_system::beidou,
          gnss_system::qzss, gnss_system::sbas, gnss_system::navic}) {
        SCOPED_TRACE(system_name(system));
        const page::colour c = system_colour(system);
        // WCAG contrast (L1 + 0.05) / (L2 + 0.05), with the system colour as the lighter. For
        // example, against glass of luminance 0.05, a colour needs luminance 0.25 or more to reach
        // 3.
        const double contrast = (luminance(c.r, c.g, c.b) + 0.05) / (brightest + 0.05);
        EXPECT_GE(contrast, 3.0);
    }
}

TEST_F(PageDrawing, DroppedLinesInRedWithTheirReasonNewestAtTheBottom)
{
    const struct {
        std::string line;
        bool cut;
        const char* reason;
    } lines[] = {
        {worked_example, false, ""},
        {"$GPGSV,1,1,01,07,45,090,40*00", false, "checksum"},
        {"$GPGSV,1,1,01,07,4", true, "cut"},
        {"hello\x01world", false, "not NMEA"},
        {south_west, false, ""},
    };
    for (const auto& l : lines) {
        // A cut line goes only to the sentence log, as a port read that was cut short would, and
        // not to the parser.
        if (l.cut)
            receiver.sentences.take_cut_line(l.line);
        else
            receive(l.line);
    }
    const std::vector<drawn_text> texts = texts_in(feedback_polygons(sentences_page()));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const auto& l = lines[i];
        SCOPED_TRACE(l.line);
        // The last line fed has age 0 and sits at newest_y. Each older line is one pitch further
        // on, so the first of five is at newest_y + 4 * pitch.
        const std::size_t age = std::size(lines) - 1 - i;
        const int y = static_cast<int>(sentence_rows::newest_y + sentence_rows::pitch * age);
        const std::string shown = shown_text(l.line);
        const auto text = std::find_if(texts.begin(), texts.end(), [&](const drawn_text& t) {
            return t.text == shown && t.y == y && t.x == sentence_rows::text_x;
        });
        ASSERT_NE(text, texts.end());
        // An empty reason marks a whole sentence, which is drawn white with no reason beside it.
        const bool dropped = *l.reason != '\0';
        EXPECT_TRUE(has_colour(text->colour, dropped ? page::red : page::white));
        const auto reason = std::find_if(texts.begin(), texts.end(), [&](const drawn_text& t) {
            return t.y == y && t.x == sentence_rows::reason_x;
        });
        EXPECT_EQ(reason != texts.end(), dropped);
        if (dropped && reason != texts.end()) {
            EXPECT_EQ(reason->text, l.reason);
            EXPECT_TRUE(has_colour(reason->colour, page::red));
        }
    }
}

TEST_F(PageDrawing, DroppedLinesReadRedAndWholeOnesWhite)
{
    const struct {
        std::string line;
        bool dropped;
    } cases[] = {{"$GPGSV,1,1,01,07,45,090,40*00", true}, {worked_example, false}};
    // The log is not cleared between cases. The second line fed becomes the newest row, the one
    // scanned here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        receive(c.line);
        draw(sentences_page());
        int reddish = 0, whitish = 0;
        const int y0 = static_cast<int>(sentence_rows::newest_y);
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = static_cast<int>(sentence_rows::text_x); x < 400; ++x) {
                const std::array<unsigned char, 4> p = context.pixel(x, y);
                // Reddish means red above 150 and more than twice each of the other channels.
                // Whitish means all three channels above 150.
                reddish += p[0] > 150 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
                whitish += p[0] > 150 && p[1] > 150 && p[2] > 150;
            }
        EXPECT_EQ(reddish > 100, c.dropped);
        EXPECT_EQ(whitish > 100, !c.dropped);
    }
}

// What the pages must leave as they found it.
struct gl_snapshot {
    GLint stack_depth;
    GLfloat colour[4];
    GLboolean texturing, blending;
    GLint binding;
    GLfloat modelview[16];

    // Reads the state of whichever GL context is current.
    static gl_snapshot now()
    {
        gl_snapshot s;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.stack_depth);
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        s.texturing = glIsEnabled(GL_TEXTURE_2D);
        s.blending = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.binding);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        return s;
    }
};

void expect_same(const gl_snapshot& before, const gl_snapshot& after)
{
    EXPECT_EQ(after.stack_depth, before.stack_depth);
    // Colours and matrices are compared for exact float equality.
    EXPECT_TRUE(std::equal(std::begin(before.colour), std::end(before.colour), after.colour));
    EXPECT_EQ(after.texturing, before.texturing);
    EXPECT_EQ(after.blending, before.blending);
    EXPECT_EQ(after.binding, before.binding);
    EXPECT_TRUE(
        std::equal(std::begin(before.modelview), std::end(before.modelview), after.modelview));
}

TEST_F(PageDrawing, PagesLeaveTheGlStateAsTheyFoundIt)
{
    // PRN 3 is used with a signal, and PRN 7 sits at the zenith with none. "hello" is not NMEA. So
    // the pages draw filled and open discs, a bar, a dash and a red line.
    receive_all(gsv_cycle("GP", {{3, 10, 10, "30"}, {7, 90, 20, ""}}));
    receive(gsa({3}));
    receive("hello");
    const struct {
        const char* what;
        std::function<void()> set_up;
    } starts[] = {
        {"as the dashboard leaves it", [] { glColor4f(1, 1, 1, 1); }},
        {"an odd colour and the font bound",
         [this] {
             glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
             glBindTexture(GL_TEXTURE_2D, tex.tex_chr.tex_id);
         }},
        {"a moved matrix one level down",
         [] {
             glPushMatrix();
             glTranslatef(10, 20, 0);
             glColor4f(1, 0, 0, 1);
         }},
    };
    const struct {
        const char* name;
        std::function<void()> draw;
    } pages[] = {{"satellites", satellites_page()}, {"sentences", sentences_page()}};
    for (const auto& p : pages) {
        for (const auto& s : starts) {
            SCOPED_TRACE(std::string(p.name) + ": " + s.what);
            // The stack depth before set_up, so that any levels the case pushes can be popped
            // after it.
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            s.set_up();
            const gl_snapshot before = gl_snapshot::now();
            // Clears, then draws the page, between the two snapshots.
            draw(p.draw);
            expect_same(before, gl_snapshot::now());
            // Also checks that drawing raised no GL error.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // Back to where this case started.
            GLint after = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
            // Pops what set_up pushed, so the next case starts at the same stack depth.
            for (; after > depth; --after)
                glPopMatrix();
        }
    }
}

}  // namespace
