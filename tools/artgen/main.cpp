// fixwatch-artgen: draws every picture of the dashboard and the window icon.
//
//   fixwatch-artgen <land-50m.json> <font-directory> <images-directory> <icons-directory>
//
// writes the fourteen PNGs that the build turns into image records and
// tern.ico into the images directory, and the desktop menu's icon at the
// usual sizes (fixwatch-<size>.png) into the icons directory.
#include "art.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

constexpr int desktop_icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

void generate(const std::string& coastlines, const std::string& font_directory,
              const std::string& out, const std::string& icons)
{
    const font_set fonts(font_directory);
    save_rgb_png(*draw_world_map(coastlines), out + "/map.png");
    save_rgba_png(*draw_frame_art(), out + "/out.png", matte_kind::bleed);
    save_rgba_png(*draw_compass_rose(fonts), out + "/cps.png", matte_kind::white);
    save_rgba_png(*draw_needle(), out + "/ned.png", matte_kind::bleed);
    save_rgba_png(*draw_caption(fonts, "Connected"), out + "/con.png", matte_kind::white);
    save_rgba_png(*draw_caption(fonts, "Not Connected"), out + "/dis.png", matte_kind::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "North", "West"), out + "/hnw.png",
                  matte_kind::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "North", "East"), out + "/hne.png",
                  matte_kind::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "South", "West"), out + "/hsw.png",
                  matte_kind::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "South", "East"), out + "/hse.png",
                  matte_kind::white);
    save_rgba_png(*draw_font_strip(fonts), out + "/chr.png", matte_kind::white);
    save_rgba_png(*draw_wireless_logo(fonts), out + "/blt.png", matte_kind::bleed);
    save_rgba_png(*draw_nmea_logo(fonts), out + "/nme.png", matte_kind::bleed);
    save_rgba_png(*draw_target(), out + "/tgt.png", matte_kind::white);
    save_icon(*draw_tern(32), out + "/tern.ico");
    for (int size : desktop_icon_sizes)
        save_rgba_png(*draw_tern(size), icons + "/fixwatch-" + std::to_string(size) + ".png",
                      matte_kind::bleed);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: fixwatch-artgen <land-50m.json> <font-directory> <images-directory> "
                     "<icons-directory>\n");
        return 2;
    }
    try {
        generate(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fixwatch-artgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
