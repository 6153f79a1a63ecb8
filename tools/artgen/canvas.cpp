#include "canvas.h"

#include <cairo-ft.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

image_canvas::image_canvas(int width, int height, cairo_format_t format)
    : width_(width), height_(height), surface_(cairo_image_surface_create(format, width, height)),
      cr_(cairo_create(surface_))
{
}

image_canvas::~image_canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

std::vector<std::uint8_t> image_canvas::straight_rgba() const
{
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, data + y * stride + x * 4, 4);
            const unsigned a = opaque ? 255 : argb >> 24;
            std::uint8_t* px = &out[(static_cast<std::size_t>(y) * width_ + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const unsigned premultiplied = (argb >> (16 - 8 * c)) & 0xFF;
                px[c] = a == 0 ? 0 : static_cast<std::uint8_t>((premultiplied * 255 + a / 2) / a);
            }
            px[3] = static_cast<std::uint8_t>(a);
        }
    }
    return out;
}

namespace {

// Gives every transparent pixel the mean colour of its visible neighbours,
// growing outwards a few pixels; what stays unreached becomes white.
void bleed_colours(std::vector<std::uint8_t>& rgba, int width, int height)
{
    constexpr int passes = 4;
    std::vector<bool> known(rgba.size() / 4);
    for (std::size_t i = 0; i < known.size(); ++i)
        known[i] = rgba[i * 4 + 3] != 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<bool> next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (known[i])
                    continue;
                unsigned sum[3] = {0, 0, 0};
                unsigned count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                        if (!known[n])
                            continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += rgba[n * 4 + c];
                        ++count;
                    }
                }
                if (count == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    rgba[i * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                next[i] = true;
            }
        }
        known.swap(next);
    }
    for (std::size_t i = 0; i < known.size(); ++i)
        if (!known[i])
            std::memset(&rgba[i * 4], 255, 3);
}

void whiten_transparent(std::vector<std::uint8_t>& rgba)
{
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i + 3] == 0)
            std::memset(&rgba[i], 255, 3);
}

}  // namespace

void write_png(const std::string& path, int width, int height, bool alpha,
               const std::vector<std::uint8_t>& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(path + ": " + image.message);
}

void save_rgba_png(const image_canvas& canvas, const std::string& path, matte_kind matte)
{
    std::vector<std::uint8_t> rgba = canvas.straight_rgba();
    if (matte == matte_kind::white)
        whiten_transparent(rgba);
    else
        bleed_colours(rgba, canvas.width(), canvas.height());
    write_png(path, canvas.width(), canvas.height(), true, rgba);
}

void save_rgb_png(const image_canvas& canvas, const std::string& path)
{
    const std::vector<std::uint8_t> rgba = canvas.straight_rgba();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
    write_png(path, canvas.width(), canvas.height(), false, rgb);
}

namespace {

FT_Face load_face(FT_Library library, const std::string& path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot load font " + path);
    return face;
}

// Crisp but unhinted horizontally: outlines keep their shape, stems and
// baselines snap to whole pixels vertically.
cairo_font_face_t* cairo_face(FT_Face face)
{
    return cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_TARGET_LIGHT);
}

}  // namespace

font_set::font_set(const std::string& directory)
{
    if (FT_Init_FreeType(&library_) != 0)
        throw std::runtime_error("FreeType did not start");
    mono_ = load_face(library_, directory + "/DejaVuSansMono.ttf");
    sans_bold_ = load_face(library_, directory + "/DejaVuSans-Bold.ttf");
    sans_ = load_face(library_, directory + "/DejaVuSans.ttf");
    sans_bold_face_ = cairo_face(sans_bold_);
    sans_face_ = cairo_face(sans_);
}

font_set::~font_set()
{
    cairo_font_face_destroy(sans_bold_face_);
    cairo_font_face_destroy(sans_face_);
    FT_Done_Face(sans_);
    FT_Done_Face(sans_bold_);
    FT_Done_Face(mono_);
    FT_Done_FreeType(library_);
}

void centred_text(cairo_t* cr, cairo_font_face_t* face, double size, double x, double baseline,
                  const std::string& text)
{
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - extents.x_bearing - extents.width / 2, baseline);
    cairo_show_text(cr, text.c_str());
}
