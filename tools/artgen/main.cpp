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
              const std::string& out, const std::string& icons) {
    const Fonts fonts(font_directory);
    save_rgb_png(*draw_world_map(coastlines), out + "/map.png");
    save_rgba_png(*draw_frame_art(), out + "/out.png", Matte::bleed);
    save_rgba_png(*draw_compass_rose(fonts), out + "/cps.png", Matte::white);
    save_rgba_png(*draw_needle(), out + "/ned.png", Matte::bleed);
    save_rgba_png(*draw_caption(fonts, "Connected"), out + "/con.png", Matte::white);
    save_rgba_png(*draw_caption(fonts, "Not Connected"), out + "/dis.png", Matte::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "North", "West"), out + "/hnw.png", Matte::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "North", "East"), out + "/hne.png", Matte::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "South", "West"), out + "/hsw.png", Matte::white);
    save_rgba_png(*draw_hemisphere_caption(fonts, "South", "East"), out + "/hse.png", Matte::white);
    save_rgba_png(*draw_font_strip(fonts), out + "/chr.png", Matte::white);
    save_rgba_png(*draw_wireless_logo(fonts), out + "/blt.png", Matte::bleed);
    save_rgba_png(*draw_nmea_logo(fonts), out + "/nme.png", Matte::bleed);
    save_rgba_png(*draw_target(), out + "/tgt.png", Matte::white);
    save_icon(*draw_tern(32), out + "/tern.ico");
    for (int size : desktop_icon_sizes)
        save_rgba_png(*draw_tern(size), icons + "/fixwatch-" + std::to_string(size) + ".png",
                      Matte::bleed);
}

}  // namespace

int main(int argc, char** argv) {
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
