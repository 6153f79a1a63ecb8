#include "textures.h"

#include "images.h"
#include "layout.h"

namespace {

// Each picture's record, in the order the registry loads them.
struct picture_source {
    textures::TextureImage textures::*member;
    const unsigned char* record;
};

const picture_source picture_sources[] = {
    {&textures::tex_map, img_map}, {&textures::tex_out, img_out}, {&textures::tex_cps, img_cps},
    {&textures::tex_ned, img_ned}, {&textures::tex_con, img_con}, {&textures::tex_dis, img_dis},
    {&textures::tex_hnw, img_hnw}, {&textures::tex_hne, img_hne}, {&textures::tex_hsw, img_hsw},
    {&textures::tex_hse, img_hse}, {&textures::tex_chr, img_chr}, {&textures::tex_blt, img_blt},
    {&textures::tex_nme, img_nme}, {&textures::tex_tgt, img_tgt},
};

// Record header: width, height and bytes per pixel, then the pixel rows.
constexpr int record_header_size = 12;

std::uint32_t read_le32(const unsigned char* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Float positions become whole units by truncation toward zero.
GLint whole(float position)
{
    return static_cast<GLint>(position);
}

// One patch's edges in screen units and its texture coordinates; t grows
// downwards through the picture, so the top edge has the smaller t.
struct patch_quad {
    GLint left, right, bottom, top;
    float s_left, s_right, t_bottom, t_top;
};

patch_quad patch_geometry(float sub_x, float sub_y, float sub_w, float sub_h, float frame_x,
                          float frame_y, float frame_w, float frame_h)
{
    patch_quad quad;
    quad.s_left = sub_x / frame_w;
    quad.s_right = quad.s_left + sub_w / frame_w;
    quad.t_bottom = 1 - sub_y / frame_h;
    quad.t_top = 1 - (sub_y / frame_h + sub_h / frame_h);
    quad.left = whole(frame_x + sub_x);
    quad.right = whole(frame_x + sub_x + sub_w);
    quad.bottom = whole(frame_y + sub_y);
    quad.top = whole(frame_y + sub_y + sub_h);
    return quad;
}

using layout::tint;

void set_green()
{
    glColor4f(0, 1, 0, 1);
}

void set_red()
{
    glColor4f(1, 0, 0, 1);
}

void set_ok_colour(bool ok)
{
    if (ok)
        set_green();
    else
        set_red();
}

void apply_tint(tint colour, bool connected, bool north, bool west)
{
    switch (colour) {
    case tint::keep:
        break;
    case tint::green:
        set_green();
        break;
    case tint::link:
        set_ok_colour(connected);
        break;
    case tint::north:
        set_ok_colour(north);
        break;
    case tint::south:
        set_ok_colour(!north);
        break;
    case tint::west:
        set_ok_colour(west);
        break;
    case tint::east:
        set_ok_colour(!west);
        break;
    }
}

// Lower bars are drawn over themselves more often, so they glow stronger.
int bar_passes(int bar)
{
    return (layout::meter_bars - bar) / 2 + 1;
}

}  // namespace

textures::textures()
{
    for (const picture_source& source : picture_sources)
        loadGimp(&(this->*source.member), source.record);
}

void textures::loadGimp(TextureImage* image, const void* record)
{
    const auto* bytes = static_cast<const unsigned char*>(record);
    image->width = read_le32(bytes);
    image->height = read_le32(bytes + 4);
    image->bits_per_pixel = read_le32(bytes + 8) * 8;
    image->pixels = bytes + record_header_size;

    glGenTextures(1, &image->tex_id);
    glBindTexture(GL_TEXTURE_2D, image->tex_id);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(GL_LINEAR));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
    const GLenum format = image->bits_per_pixel == 24 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(image->width),
                 static_cast<GLsizei>(image->height), 0, format, GL_UNSIGNED_BYTE, image->pixels);
}

void textures::showPic(GLuint texture, float x, float y, float w, float h)
{
    const GLint left = whole(x);
    const GLint bottom = whole(y);
    const GLint right = whole(x + whole(w));
    const GLint top = whole(y + whole(h));

    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(1, 0);
    glVertex2i(right, top);
    glTexCoord2f(0, 0);
    glVertex2i(left, top);
    glTexCoord2f(0, 1);
    glVertex2i(left, bottom);
    glTexCoord2f(1, 1);
    glVertex2i(right, bottom);
    glEnd();
}

void patch(float sub_x, float sub_y, float sub_w, float sub_h, float frame_x, float frame_y,
           float frame_w, float frame_h)
{
    const patch_quad quad =
        patch_geometry(sub_x, sub_y, sub_w, sub_h, frame_x, frame_y, frame_w, frame_h);
    glBegin(GL_QUADS);
    glTexCoord2f(quad.s_right, quad.t_top);
    glVertex2i(quad.right, quad.top);
    glTexCoord2f(quad.s_left, quad.t_top);
    glVertex2i(quad.left, quad.top);
    glTexCoord2f(quad.s_left, quad.t_bottom);
    glVertex2i(quad.left, quad.bottom);
    glTexCoord2f(quad.s_right, quad.t_bottom);
    glVertex2i(quad.right, quad.bottom);
    glEnd();
}

void patch_fade_in(float sub_x, float sub_y, float sub_w, float sub_h, float frame_x, float frame_y,
                   float frame_w, float frame_h, float red, float green, float blue)
{
    const patch_quad quad =
        patch_geometry(sub_x, sub_y, sub_w, sub_h, frame_x, frame_y, frame_w, frame_h);
    glBegin(GL_QUADS);
    glColor4f(red, green, blue, 1);
    glTexCoord2f(quad.s_right, quad.t_top);
    glVertex2i(quad.right, quad.top);
    glColor4f(red, green, blue, 0);
    glTexCoord2f(quad.s_left, quad.t_top);
    glVertex2i(quad.left, quad.top);
    glColor4f(red, green, blue, 0);
    glTexCoord2f(quad.s_left, quad.t_bottom);
    glVertex2i(quad.left, quad.bottom);
    glColor4f(red, green, blue, 1);
    glTexCoord2f(quad.s_right, quad.t_bottom);
    glVertex2i(quad.right, quad.bottom);
    glEnd();
}

void textures::showPicOverColourmap(GLuint texture, float x, float y, float w, float h,
                                    bool connected, bool north, bool west, std::int32_t level)
{
    glBindTexture(GL_TEXTURE_2D, texture);

    for (const layout::panel_region& region : layout::panel_regions) {
        apply_tint(region.colour, connected, north, west);
        patch(region.x, region.y, region.w, region.h, x, y, w, h);
    }

    using namespace layout;
    for (int band = 0; band < meter_green_patches; ++band) {
        set_green();
        patch(meter_left, meter_bottom + meter_pitch * band, meter_width, meter_pitch, x, y, w, h);
    }

    for (int bar = 0; bar < meter_bars; ++bar) {
        const float inset = bar >= first_short_bar ? short_bar_inset : 0;
        for (int pass = 0; pass < bar_passes(bar); ++pass) {
            if (bar < level)
                patch_fade_in(meter_left + inset, meter_bottom + meter_pitch * bar,
                              meter_width - inset, meter_pitch, x, y, w, h, 1, 0, 0);
        }
    }
}

void textures::showTxt(std::int32_t x, std::int32_t y, std::string text)
{
    using namespace layout;
    glBindTexture(GL_TEXTURE_2D, tex_chr.tex_id);
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const GLint cell_x = x + glyph_advance * static_cast<GLint>(i);
        // High bytes give negative cells; the repeat wrap folds them back
        // into the strip.
        const int cell =
            static_cast<std::int8_t>(static_cast<unsigned char>(text[i])) - first_glyph_code;
        const float strip_width = font_strip_width;
        const float s_left = static_cast<float>(cell * glyph_cell) / strip_width;
        const float s_right = s_left + glyph_cell / strip_width;
        glTexCoord2f(s_right, 0);
        glVertex2i(cell_x + glyph_cell, y + glyph_cell);
        glTexCoord2f(s_left, 0);
        glVertex2i(cell_x, y + glyph_cell);
        glTexCoord2f(s_left, 1);
        glVertex2i(cell_x, y);
        glTexCoord2f(s_right, 1);
        glVertex2i(cell_x + glyph_cell, y);
    }
    glEnd();
}
