#include "reference_frame.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "gui.h"
#include "layout.h"
#include "osmesa_context.h"
#include "sentences.h"

namespace {

// The off-screen buffer as the window's GL context stretches it over a
// width by height area: RGB rows, top row first.
std::vector<unsigned char> stretched_rgb(osmesa_context& context, int width, int height)
{
    std::vector<unsigned char> rgb;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            // The screen point whose buffer pixel is (x, y) exactly.
            const auto pixel = context.pixel((x * layout::screen_width + width - 1) / width,
                                             (y * layout::screen_height + height - 1) / height);
            rgb.insert(rgb.end(), {pixel[0], pixel[1], pixel[2]});
        }
    }
    // A blank frame would let a blank screen pass for the dashboard. It comes
    // of a test linked with the system's libGL, whose GL calls then miss the
    // off-screen context.
    if (std::all_of(rgb.begin(), rgb.end(), [](unsigned char level) { return level == 0; }))
        throw std::runtime_error("the off-screen frame came out blank");
    return rgb;
}

}  // namespace

std::vector<unsigned char> reference_frame(const std::string& sentence, int width, int height)
{
    osmesa_context context(width, height);
    gui dashboard;
    receive(*dashboard.gps, sentence);
    context.clear();
    dashboard.draw_layers();
    glFinish();
    return stretched_rgb(context, width, height);
}

std::vector<unsigned char> reference_page(window_page page, const std::vector<std::string>& lines,
                                          int width, int height)
{
    osmesa_context context(width, height);
    gui dashboard;
    for (const std::string& line : lines)
        receive(*dashboard.gps, line + "\r");
    dashboard.shown = page;
    context.clear();
    dashboard.draw_page(std::chrono::steady_clock::now());
    glFinish();
    return stretched_rgb(context, width, height);
}

double mismatch(const screen_region& shown, const std::vector<unsigned char>& reference,
                const box& where)
{
    int differing = 0;
    for (int y = where.y; y < where.y + where.height; ++y) {
        const int row = shown.height() - 1 - y;
        for (int x = where.x; x < where.x + where.width; ++x) {
            const auto pixel = shown.at(shown.x() + x, shown.y() + row);
            const std::size_t at = static_cast<std::size_t>(row * shown.width() + x) * 3;
            const unsigned char* expected = &reference[at];
            for (std::size_t c = 0; c < 3; ++c) {
                if (std::abs(pixel[c] - expected[c]) > 16) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return static_cast<double>(differing) / (where.width * where.height);
}

double mismatch(const screen_region& shown, const std::vector<unsigned char>& reference)
{
    return mismatch(shown, reference, {0, 0, shown.width(), shown.height()});
}
