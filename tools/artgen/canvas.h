// Drawing surfaces for the art and how they are saved: straight-alpha PNGs
// (the records keep colours unpremultiplied) and the fonts used for text.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

class image_canvas {
public:
    image_canvas(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32);
    ~image_canvas();
    image_canvas(const image_canvas&) = delete;
    image_canvas& operator=(const image_canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Rows from the top, 4 bytes a pixel, colours divided back out of alpha.
    std::vector<std::uint8_t> straight_rgba() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// What a fully transparent pixel's colour becomes. Textures are filtered
// linearly, so the colour under zero alpha still blends into the edge texels:
// white keeps white art from growing dark fringes, bleeding copies the
// nearest visible colour outwards.
enum class matte_kind { white, bleed };

void save_rgba_png(const image_canvas& canvas, const std::string& path, matte_kind matte);
void save_rgb_png(const image_canvas& canvas, const std::string& path);
void write_png(const std::string& path, int width, int height, bool alpha,
               const std::vector<std::uint8_t>& pixels);

// The DejaVu faces, loaded through FreeType; cairo draws with them too.
class font_set {
public:
    explicit font_set(const std::string& directory);
    ~font_set();
    font_set(const font_set&) = delete;
    font_set& operator=(const font_set&) = delete;

    FT_Face mono() const { return mono_; }
    cairo_font_face_t* sans_bold() const { return sans_bold_face_; }
    cairo_font_face_t* sans() const { return sans_face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face mono_ = nullptr;
    FT_Face sans_bold_ = nullptr;
    FT_Face sans_ = nullptr;
    cairo_font_face_t* sans_bold_face_ = nullptr;
    cairo_font_face_t* sans_face_ = nullptr;
};

// Text centred on x with its baseline at y, in the given face and pixel size.
void centred_text(cairo_t* cr, cairo_font_face_t* face, double size, double x, double baseline,
                  const std::string& text);
