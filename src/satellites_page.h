// The Satellites page: why there is a fix or none. A sky plot of the
// satellites in view, their signals as bars, the satellites seen and used
// per system, the fix with its DOPs and the time to first fix, and the
// figures of the link, drawn in the dashboard's screen space and look.
#pragma once

#include <chrono>
#include <string>

#include "gps.h"
#include "page_drawing.h"
#include "textures.h"

// Draws the page from the receiver's satellite table, fix and link figures
// as they stand at `now`. Needs the fixed GL state of the dashboard and
// leaves it, the current colour and the bound texture as it found them.
void draw_satellites_page(textures& tex, const gps_device& receiver,
                          std::chrono::steady_clock::time_point now);

// The sky plot: north up, east to the right, the horizon on the outer ring
// and the zenith in the middle, elevation falling off linearly outwards.
namespace sky_plot {
constexpr float centre_x = 178;
constexpr float centre_y = 270;
constexpr float horizon_radius = 150;

struct point {
    float x, y;
};
point position(int elevation, int azimuth);
}  // namespace sky_plot

// The signal bars stand on a baseline; 0 to 50 dB-Hz span their height.
namespace signal_bars {
constexpr float baseline = 288;
constexpr float units_per_db_hz = 3;
constexpr int full_scale = 50;
// A fix wants at least four satellites above this.
constexpr int good_signal = 33;
constexpr float area_left = 398;
constexpr float area_right = 956;
}  // namespace signal_bars

// The colour that stands for a satellite system on the page, and the
// system's name.
page::colour system_colour(gnss_system system);
const char* system_name(gnss_system system);

// Minutes and seconds, "2:14", or hours too, "1:02:09".
std::string clock_text(std::chrono::steady_clock::duration elapsed);
