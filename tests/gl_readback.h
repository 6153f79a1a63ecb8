// What OpenGL gives back to the drawing tests: pixel colours, and the
// vertices that drawing sends, through feedback mode.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

// A pixel's colour as the colour buffer holds it.
struct rgba {
    std::uint8_t r, g, b, a;
};

bool operator==(const rgba& left, const rgba& right);
std::ostream& operator<<(std::ostream& out, const rgba& colour);

// One vertex as feedback reports it: window coordinates, a hair off the
// whole units that were sent, its colour and its texture coordinates.
struct fed_vertex {
    float x, y;
    float r, g, b, a;
    float s, t;
};

// The polygons that `draw` sends, each as its vertices in sending order; a
// failure is recorded if anything but polygons comes back.
std::vector<std::vector<fed_vertex>> feedback_polygons(const std::function<void()>& draw);
