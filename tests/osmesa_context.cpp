// Query objects are declared only with the prototypes asked for, before
// the first GL header.
#define GL_GLEXT_PROTOTYPES

#include "osmesa_context.h"

#include <stdexcept>

#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>

#include "gl_state.h"
#include "layout.h"

osmesa_context::osmesa_context(int width, int height)
    : width_(width), height_(height), buffer_(static_cast<size_t>(width) * height * 4),
      context_(OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr))
{
    if (!context_)
        throw std::runtime_error("OSMesa context not created");
    if (!OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_)) {
        OSMesaDestroyContext(context_);
        throw std::runtime_error("OSMesa context not made current");
    }
    set_fixed_gl_state();
}

osmesa_context::~osmesa_context()
{
    // llvmpipe crashes when a context goes with drawing still queued.
    glFinish();
    OSMesaDestroyContext(context_);
}

void osmesa_context::clear()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
}

std::array<unsigned char, 4> osmesa_context::pixel(int x, int y)
{
    glFinish();
    const int column = static_cast<int>(x * width_ / static_cast<double>(layout::screen_width));
    const int row = static_cast<int>(y * height_ / static_cast<double>(layout::screen_height));
    if (column < 0 || column >= width_ || row < 0 || row >= height_)
        throw std::out_of_range("pixel outside the buffer");
    const unsigned char* rgba = &buffer_[(static_cast<size_t>(row) * width_ + column) * 4];
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

bool osmesa_context::save_png(const std::string& path)
{
    glFinish();
    // A window shows the colour channels only; the blended alpha left in the
    // buffer would make an image viewer mix in its own background.
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(width_) * height_ * 3);
    for (size_t i = 0; i < buffer_.size(); i += 4)
        rgb.insert(rgb.end(), &buffer_[i], &buffer_[i + 3]);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGB;
    // A negative stride tells libpng the rows are stored bottom-up.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), stride, nullptr) != 0;
}

unsigned osmesa_context::primitives_sent(const std::function<void()>& draw)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_SUBMITTED_ARB, query);
    draw();
    glEndQuery(GL_PRIMITIVES_SUBMITTED_ARB);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    return primitives;
}
