#include "page_pictures.h"

#include "layout.h"
#include "receiver_bursts.h"

namespace {

// Where the pages differ for sure, in screen units: the Satellites page's
// sky plot, and the Sentences page's window of lines. The program reads the
// fed burst whole, up to its RMC sentence, so that its last twenty lines
// are always the last four bursts.
const box sky_plot = {8, 8, 340, 484};
const box sentence_lines = {18, 52, 964, 398};
constexpr int bursts_logged = 4;

std::vector<std::string> logged_lines()
{
    std::vector<std::string> lines;
    for (int burst = 0; burst < bursts_logged; ++burst)
        for (const std::string& sentence : fix_burst())
            lines.push_back(sentence);
    return lines;
}

}  // namespace

page_pictures::page_pictures(int width, int height)
    : width_(width), height_(height), dashboard_(reference_frame(worked_example, width, height)),
      satellites_(reference_page(window_page::satellites, logged_lines(), width, height)),
      sentences_(reference_page(window_page::sentences, logged_lines(), width, height))
{
}

const std::vector<unsigned char>& page_pictures::picture(window_page page) const
{
    switch (page) {
    case window_page::satellites:
        return satellites_;
    case window_page::sentences:
        return sentences_;
    default:
        return dashboard_;
    }
}

double page_pictures::mismatch_with(const screen_region& shot, window_page page) const
{
    switch (page) {
    case window_page::satellites:
        return mismatch(shot, satellites_, in_pixels(sky_plot));
    case window_page::sentences:
        return mismatch(shot, sentences_, in_pixels(sentence_lines));
    default:
        return mismatch(shot, dashboard_);
    }
}

box page_pictures::in_pixels(const box& units) const
{
    return {units.x * width_ / layout::screen_width, units.y * height_ / layout::screen_height,
            units.width * width_ / layout::screen_width,
            units.height * height_ / layout::screen_height};
}

std::string name_of(window_page page)
{
    switch (page) {
    case window_page::satellites:
        return "satellites";
    case window_page::sentences:
        return "sentences";
    default:
        return "dashboard";
    }
}

std::vector<window_page> every_page()
{
    return {window_page::dashboard, window_page::satellites, window_page::sentences};
}

std::vector<page_step> page_turning_steps(std::size_t downs_to_first_item)
{
    // Tab follows the menu's order, round to the first page.
    const std::vector<window_page> pages = every_page();
    std::vector<page_step> steps;
    for (std::size_t at = 0; at < pages.size(); ++at) {
        const window_page next = pages[(at + 1) % pages.size()];
        steps.push_back({"Tab from the " + name_of(pages[at]), "Tab", next});
    }
    for (std::size_t item : {2, 0, 1, 0}) {
        std::string keys = "alt+v";
        for (std::size_t down = 0; down < downs_to_first_item + item; ++down)
            keys += " Down";
        steps.push_back({"View, " + name_of(pages[item]), keys + " Return", pages[item]});
    }
    return steps;
}
