// The dashboard as a person sees it: the red target ring shows through the
// frame art wherever the receiver puts it on land and along the simulated
// receiver's voyage, and the white readouts keep their contrast over whatever
// the frame draws behind them.
#include "gui.h"
#include "images.h"
#include "nmea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "osmesa_context.h"
#include "sentences.h"

namespace {

constexpr float units_per_degree = 1000.0f / 360.0f;
constexpr int marker_half = 16;

struct box {
    int x0, y0, x1, y1;  // screen units, x1 and y1 excluded
    bool holds(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// --- Where the ring goes.

std::string whole(int value, const char* format)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The receiver's degree and minute texts for whole minutes of longitude and
// latitude, as a sentence would leave them.
void put_position_texts(gps_device& fix, int lon_minutes, int lat_minutes)
{
    fix.lon_degrees = whole(lon_minutes / 60, "%03d");
    fix.lon_minutes = whole(lon_minutes % 60, "%02d");
    fix.lat_degrees = whole(lat_minutes / 60, "%02d");
    fix.lat_minutes = whole(lat_minutes % 60, "%02d");
}

// A position in degrees, east and north positive.
void put_receiver_at(gps_device& fix, double lon, double lat)
{
    put_position_texts(fix, static_cast<int>(std::lround(std::fabs(lon) * 60)),
                       static_cast<int>(std::lround(std::fabs(lat) * 60)));
    fix.west = lon < 0;
    fix.north = lat >= 0;
}

// The texts that put the ring's corner at (x, y) with the hemisphere flags as
// given: the inverse of the dashboard's arithmetic, which takes degree texts
// past 180 or 90 as they come.
void put_marker_corner_at(gps_device& fix, float x, float y, bool north, bool west)
{
    const float from_right = 1000 - x;
    const float lambda = west ? from_right + 52 : 948 - from_right;
    const float phi = north ? (y >= 240 ? y - 240 : y + 260) : (y <= 240 ? 240 - y : 740 - y);
    put_position_texts(fix, static_cast<int>(std::lround(lambda / units_per_degree * 60)),
                       static_cast<int>(std::lround(phi / units_per_degree * 60)));
    fix.north = north;
    fix.west = west;
}

marker_corner corner_of(const gps_device& fix)
{
    return marker_position(fix.lon_degrees, fix.lon_minutes, fix.lat_degrees, fix.lat_minutes,
                           fix.north, fix.west);
}

// --- The world map's own land.

bool land_on_map(double lon, double lat)
{
    const double column = (lon + 24.5) * 1024 / 360;
    const int x = static_cast<int>(std::floor(column - 1024 * std::floor(column / 1024)));
    const int y = static_cast<int>(std::floor((87.84 - lat) * 512 / 180));
    return img_map[12 + (y * 1024 + x) * 3] > 80;
}

// --- The readouts of the worked example and the glyph cells they cover.

struct readout_cells {
    const char* name;
    box cells;
};

box cells_of(int x, int y, const std::string& text)
{
    return {x, y, x + 8 * static_cast<int>(text.size() - 1) + 16, y + 16};
}

const readout_cells readouts[] = {
    {"date", cells_of(15, 470, "23/03/2094")},
    {"time", cells_of(15, 450, "12:35:19")},
    {"latitude", cells_of(300, 131, "Latitude: 48:07.0")},
    {"longitude", cells_of(300, 71, "Longitude: 011:31.0")},
    {"speed in knots", cells_of(537, 250, "22.40 kn")},
    {"speed in km/h", cells_of(537, 230, "41.48 kph")},
    {"speed in mph", cells_of(537, 210, "25.80 mph")},
    {"course", cells_of(114, 290, "084.4")},
};

bool behind_a_readout(float x, float y)
{
    return std::any_of(std::begin(readouts), std::end(readouts),
                       [&](const readout_cells& r) { return r.cells.holds(x, y); });
}

// Rings whose box lies wholly on the screen.
const box on_screen = {12, 12, 988, 488};

// The upper half of the speed meter, which stays nearly opaque so that the
// lit bars build up to solid red.
const box upper_meter = {478, 250, 657, 441};

// --- Off-screen frames, drawn by the dashboard itself, only as far as the
// scissor box reaches: a few hundred pixels instead of half a million.

class dashboard_frames {
public:
    osmesa_context context;
    gui dashboard;

    dashboard_frames()
    {
        dashboard.gps->decode_line(worked_example);
        dashboard.gps->derive();
        dashboard.gps->connected = true;
    }

    ~dashboard_frames() { glDisable(GL_SCISSOR_TEST); }

    // The frame without any text: the font strip turns fully transparent.
    void hide_text()
    {
        static const unsigned char clear[4] = {255, 255, 255, 0};
        GLuint blank = 0;
        glGenTextures(1, &blank);
        glBindTexture(GL_TEXTURE_2D, blank);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
        dashboard.tex.tex_chr.tex_id = blank;
    }

    struct rgb {
        int r, g, b;
    };

    std::vector<rgb> draw(const box& area)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
        context.clear();
        dashboard.draw_layers();
        std::vector<rgb> pixels;
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) {
                const auto p = context.pixel(x, y);
                pixels.push_back({p[0], p[1], p[2]});
            }
        }
        return pixels;
    }
};

// --- The ring over land.

box around_ring(const marker_corner& corner)
{
    const int x = static_cast<int>(corner.x) + marker_half,
              y = static_cast<int>(corner.y) + marker_half;
    return {std::max(x - 12, 0), std::max(y - 12, 0), std::min(x + 13, 1000),
            std::min(y + 13, 500)};
}

int pixels_changed(const std::vector<dashboard_frames::rgb>& a,
                   const std::vector<dashboard_frames::rgb>& b)
{
    int changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int most = std::max(
            {std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
        changed += most > 40 ? 1 : 0;
    }
    return changed;
}

// Fewer changed pixels than this and the ring is a smudge rather than a ring.
constexpr int ring_seen = 60;

// How much of the ring shows: the pixels around it that change when it moves
// 30 degrees of latitude away, the hemisphere flags (and so the frame's
// tints) and everything else in the frame as they were.
int ring_pixels_shown(dashboard_frames& frames)
{
    gps_device& fix = *frames.dashboard.gps;
    const box area = around_ring(corner_of(fix));
    const auto with_ring = frames.draw(area);
    const std::string lat_degrees = fix.lat_degrees;
    const int degrees = std::atoi(lat_degrees.c_str());
    fix.lat_degrees = whole(degrees >= 30 ? degrees - 30 : degrees + 30, "%02d");
    const auto without_ring = frames.draw(area);
    fix.lat_degrees = lat_degrees;
    return pixels_changed(with_ring, without_ring);
}

TEST(MarkerOverLand, ShowsThroughTheFrameAtEveryLandPositionBetween56SAnd72N)
{
    dashboard_frames frames;
    gps_device& fix = *frames.dashboard.gps;
    int checked = 0, off_screen = 0, under_meter = 0, under_text = 0, weakest = 1 << 30;
    std::string weakest_place, hidden;
    for (int lat = -56; lat <= 72; lat += 2) {
        for (int lon = -180; lon < 180; lon += 2) {
            if (!land_on_map(lon, lat))
                continue;
            put_receiver_at(fix, lon, lat);
            const marker_corner corner = corner_of(fix);
            const float x = corner.x + marker_half, y = corner.y + marker_half;
            // West of 18.72 W the ring wraps to the right edge, where its centre
            // lies off the screen until the map's edge at 24.5 W.
            if (!on_screen.holds(x, y)) {
                ++off_screen;
                continue;
            }
            if (upper_meter.holds(x, y)) {
                ++under_meter;
                continue;
            }
            if (behind_a_readout(x, y)) {
                ++under_text;
                continue;
            }
            const int changed = ring_pixels_shown(frames);
            ++checked;
            if (changed < weakest) {
                weakest = changed;
                weakest_place = std::to_string(lat) + "," + std::to_string(lon);
            }
            if (changed < ring_seen)
                hidden += " (" + std::to_string(lat) + ", " + std::to_string(lon) +
                          "): " + std::to_string(changed) + ";";
        }
    }
    std::cout << checked << " land positions checked; exceptions: " << off_screen
              << " with the ring's centre off the screen, " << under_meter
              << " under the upper meter, " << under_text << " behind a readout; weakest "
              << weakest << " pixels at " << weakest_place << "\n";
    EXPECT_GT(checked, 1500);
    EXPECT_EQ(hidden, "") << "rings (latitude, longitude) with fewer than 60 pixels changed";
}

// The demo: the simulated receiver's whole loop, sampled every 2 seconds as
// a person glancing at it would, each sample the frame its sentences draw.
// The loop is sampled from the end of the cold start on, round to the same
// point: every place of the loop, each with a fix.
TEST(MarkerOnTheDemoVoyage, ShowsInAtLeast95PercentOfTheLoop)
{
    dashboard_frames frames;
    gps_device& fix = *frames.dashboard.gps;
    int samples = 0, seen = 0;
    std::string hidden;
    for (int second = cold_start_seconds; second <= cold_start_seconds + voyage_seconds;
         second += 2) {
        for (const std::string& sentence : second_of(voyage_at(second), "GP"))
            fix.decode_line(sentence);
        fix.derive();
        const int changed = ring_pixels_shown(frames);
        ++samples;
        if (changed >= ring_seen)
            ++seen;
        else
            hidden += " " + std::to_string(second) + " s: " + std::to_string(changed) + ";";
    }
    std::cout << "The ring shows in " << seen << " of " << samples << " samples ("
              << 100 * seen / samples << " %); hidden at" << (hidden.empty() ? " none" : hidden)
              << "\n";
    EXPECT_GE(100 * seen, 95 * samples) << "hidden at" << hidden;
}

// --- White text over the frame.

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double mean_luminance(const std::vector<dashboard_frames::rgb>& pixels)
{
    double sum = 0;
    for (const auto& p : pixels)
        sum += 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
    return sum / pixels.size();
}

double contrast_of_white_over(double luminance)
{
    return 1.05 / (luminance + 0.05);
}

struct frame_state {
    bool connected, north, west;
    int lit_bars;
    float marker_x, marker_y;
};

// The states that change what lies behind a readout: the link up or down,
// each hemisphere pair and each number of lit bars (over the meter; the
// other texts with none and all), then the ring anywhere over or around the
// text's cells with no bar and with all of them lit.
std::vector<frame_state> states_behind(const box& cells, bool over_meter)
{
    std::vector<int> levels = {0, 20};
    if (over_meter)
        for (int level = 1; level < 20; ++level)
            levels.push_back(level);
    const float away_x = 690, away_y = 460;  // a clear gap of the frame, far from any text
    std::vector<frame_state> states;
    for (const bool connected : {true, false})
        for (const bool north : {true, false})
            for (const bool west : {true, false})
                for (const int level : levels)
                    states.push_back({connected, north, west, level, away_x, away_y});
    for (int x = cells.x0 - 32; x <= cells.x1; x += 6)
        for (int y = cells.y0 - 32; y <= cells.y1; y += 6)
            for (const int level : {0, 20})
                states.push_back({true, true, false, level, float(x), float(y)});
    return states;
}

TEST(Readouts, WhiteTextKeepsFourAndAHalfToOneContrastOverEverythingBehindIt)
{
    dashboard_frames frames;
    frames.hide_text();
    gps_device& fix = *frames.dashboard.gps;
    for (const readout_cells& readout : readouts) {
        const bool over_meter = readout.cells.x0 >= 478 && readout.cells.x0 < 657;
        double worst = 1e9;
        for (const frame_state& state : states_behind(readout.cells, over_meter)) {
            fix.connected = state.connected;
            fix.speed_kn = state.lit_bars + 0.5f;
            put_marker_corner_at(fix, state.marker_x, state.marker_y, state.north, state.west);
            worst =
                std::min(worst, contrast_of_white_over(mean_luminance(frames.draw(readout.cells))));
        }
        std::cout << readout.name << ": worst contrast " << worst << " : 1\n";
        EXPECT_GE(worst, 4.5) << readout.name;
    }
}

}  // namespace
