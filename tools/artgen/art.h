// The pictures of the dashboard, each drawn into a canvas of its final size.
#pragma once

#include "canvas.h"

#include <memory>
#include <string>

// Pixel geometry of the world map: plate carree, 1024 by 512, 90 N on the top
// row, the left edge on 24.5 W so that Greenwich falls 70 columns in.
constexpr int map_width = 1024;
constexpr int map_height = 512;
constexpr double map_left_longitude = -24.5;

std::unique_ptr<Canvas> draw_world_map(const std::string& topojson_path);
std::unique_ptr<Canvas> draw_frame_art();
std::unique_ptr<Canvas> draw_compass_rose(const Fonts& fonts);
std::unique_ptr<Canvas> draw_needle();
std::unique_ptr<Canvas> draw_caption(const Fonts& fonts, const std::string& text);
std::unique_ptr<Canvas> draw_hemisphere_caption(const Fonts& fonts, const std::string& latitude,
                                                const std::string& longitude);
std::unique_ptr<Canvas> draw_font_strip(const Fonts& fonts);
std::unique_ptr<Canvas> draw_wireless_logo(const Fonts& fonts);
std::unique_ptr<Canvas> draw_nmea_logo(const Fonts& fonts);
std::unique_ptr<Canvas> draw_target();
// The tern on its patch of sky, drawn on a 100-unit square scaled to size.
std::unique_ptr<Canvas> draw_tern(int size);

// A .ico file with one 32 by 32 entry held as a 32-bit bitmap.
void save_icon(const Canvas& canvas, const std::string& path);
