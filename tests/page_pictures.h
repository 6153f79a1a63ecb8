// The window's pages as the pages' own code draws them off-screen from the
// fed bursts, and how far a grab of the window's drawing area is from one:
// the dashboard as a whole, the other pages where the pages differ for sure.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pages.h"
#include "reference_frame.h"
#include "virtual_display.h"

class page_pictures {
public:
    // The pages after the program has read the fix burst over and over, in
    // a drawing area of width by height pixels.
    page_pictures(int width, int height);

    // Share of the pixels that differ from the page where it is told apart.
    double mismatch_with(const screen_region& shot, window_page page) const;

    const std::vector<unsigned char>& picture(window_page page) const;

private:
    box in_pixels(const box& units) const;

    int width_;
    int height_;
    std::vector<unsigned char> dashboard_;
    std::vector<unsigned char> satellites_;
    std::vector<unsigned char> sentences_;
};

// "dashboard", "satellites" or "sentences".
std::string name_of(window_page page);

// Every page, in menu order.
std::vector<window_page> every_page();

// A step of turning the pages from the keyboard, and the page it shows.
struct page_step {
    std::string what;
    std::string keys;  // as xdotool names them
    window_page shown;
};

// From the dashboard: Tab round all the pages, then each item of the
// "&View" menu (Alt+V opens it, Down moves, Return chooses), out of order.
// `downs_to_first_item` Down keys light its first item: FLTK opens the menu
// with no item lit, Windows with the first.
std::vector<page_step> page_turning_steps(std::size_t downs_to_first_item);
