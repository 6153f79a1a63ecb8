// An off-screen OpenGL context in main memory, set up in the same fixed state
// as the program's window: screen space 0..1000 by 0..500, blending, 2D
// texturing. With the default 1000 by 500 buffer one screen unit is one pixel.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <GL/osmesa.h>

class osmesa_context {
public:
    explicit osmesa_context(int width = 1000, int height = 500);
    ~osmesa_context();
    osmesa_context(const osmesa_context&) = delete;
    osmesa_context& operator=(const osmesa_context&) = delete;

    // Colour buffer to transparent black, as at the start of every frame.
    void clear();
    // RGBA of the pixel under screen point (x, y), origin bottom-left.
    std::array<unsigned char, 4> pixel(int x, int y);
    // The buffer as an RGB PNG, as a window would show it, top row first;
    // false if the file cannot be written.
    bool save_png(const std::string& path);
    // The primitives (quads, for this program) that `draw` sends.
    unsigned primitives_sent(const std::function<void()>& draw);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    std::vector<unsigned char> buffer_;  // bottom row first
    OSMesaContext context_;
};
