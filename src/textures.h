// The compiled-in pictures, uploaded once as textures, and the primitives that
// draw them: whole pictures, parts of pictures, the colour-map panel and
// fixed-pitch bitmap text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gl_api.h"

class textures {
public:
    struct TextureImage {
        const unsigned char* pixels;
        std::uint32_t bits_per_pixel;
        std::uint32_t width;
        std::uint32_t height;
        GLuint tex_id;
    };

    TextureImage tex_map;
    TextureImage tex_out;
    TextureImage tex_cps;
    TextureImage tex_ned;
    TextureImage tex_con;
    TextureImage tex_dis;
    TextureImage tex_hnw;
    TextureImage tex_hne;
    TextureImage tex_hsw;
    TextureImage tex_hse;
    TextureImage tex_chr;
    TextureImage tex_blt;
    TextureImage tex_nme;
    TextureImage tex_tgt;

    textures();
    void loadGimp(TextureImage* image, const void* record);
    void showPic(GLuint texture, float x, float y, float w, float h);
    void showPicOverColourmap(GLuint texture, float x, float y, float w, float h, bool connected,
                              bool north, bool west, std::int32_t level);
    void showTxt(std::int32_t x, std::int32_t y, std::string text);
};

void patch(float sub_x, float sub_y, float sub_w, float sub_h, float frame_x, float frame_y,
           float frame_w, float frame_h);
void patch_fade_in(float sub_x, float sub_y, float sub_w, float sub_h, float frame_x, float frame_y,
                   float frame_w, float frame_h, float red, float green, float blue);
