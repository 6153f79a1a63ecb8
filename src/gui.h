// The dashboard: owns the receiver and the texture registry and draws one
// complete frame from the receiver's fields.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "gps.h"
#include "pages.h"
#include "textures.h"

class gui {
public:
    textures tex;
    gps_device* gps;
    // The page the window shows.
    window_page shown = window_page::dashboard;

    // Reads the receiver on COM5.
    gui();
    explicit gui(const gps_source& source);
    gui(const gui&) = delete;
    gui& operator=(const gui&) = delete;

    // Polls the receiver once, then draws the frame from what it left.
    void draw();
    // The frame's layers from the receiver's fields as they are, without
    // polling it.
    void draw_layers();
    // The page shown, from the receiver's fields as they are; `now` for
    // what counts up (the wait for the first fix).
    void draw_page(std::chrono::steady_clock::time_point now);
};

// Lower-left corner of the target ring in screen units.
struct marker_corner {
    float x;
    float y;
};

// Where the target ring goes for a position given as degree and whole-minute
// texts and the two hemisphere flags. The map is 1000 units for 360 degrees
// in both directions; positions off the map wrap back onto it.
marker_corner marker_position(const std::string& lon_degrees, const std::string& lon_minutes,
                              const std::string& lat_degrees, const std::string& lat_minutes,
                              bool north, bool west);

// The number of speed-meter bars to light: whole knots, truncated toward
// zero.
std::int32_t meter_level(float speed_kn);

// Left edge of the course text, which is centred under the compass dial.
int course_text_x(const std::string& course_text);
