// The pictures of the dashboard, each drawn into a canvas of its final size.
#pragma once

#include "canvas.h"

#include <memory>
#include <string>

// Pixel geometry of the world map: plate carree, 1024 by 512, the left edge on
// 24.5 W so that Greenwich falls 70 columns in. The dashboard puts the target
// ring's centre for latitude B at 256 + B * 1000 / 360 screen units above the
// bottom, so the equator lies 244 units below the top: the top edge is
// 87.84 N and the bottom edge 92.16 S, past the pole.
constexpr int map_width = 1024;
constexpr int map_height = 512;
constexpr double map_left_longitude = -24.5;
constexpr double map_top_latitude = 244 * 360.0 / 1000;

std::unique_ptr<image_canvas> draw_world_map(const std::string& topojson_path);
std::unique_ptr<image_canvas> draw_frame_art();
std::unique_ptr<image_canvas> draw_compass_rose(const font_set& fonts);
std::unique_ptr<image_canvas> draw_needle();
std::unique_ptr<image_canvas> draw_caption(const font_set& fonts, const std::string& text);
std::unique_ptr<image_canvas> draw_hemisphere_caption(const font_set& fonts,
                                                      const std::string& latitude,
                                                      const std::string& longitude);
std::unique_ptr<image_canvas> draw_font_strip(const font_set& fonts);
std::unique_ptr<image_canvas> draw_wireless_logo(const font_set& fonts);
std::unique_ptr<image_canvas> draw_nmea_logo(const font_set& fonts);
std::unique_ptr<image_canvas> draw_target();
// The tern on its patch of sky, drawn on a 100-unit square scaled to size.
std::unique_ptr<image_canvas> draw_tern(int size);

// A .ico file with one 32 by 32 entry held as a 32-bit bitmap.
void save_icon(const image_canvas& canvas, const std::string& path);
