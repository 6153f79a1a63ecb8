// The pictures of an .ico file, read from its bytes: PNG entries and 32-bit
// BMP entries, the two kinds icon editors write today. Palette BMPs, cursors
// and sizes above 256 pixels are not read. The icon is loaded from whatever
// folder the program starts in, so any byte string must end in a picture or
// in none, never in a read outside the bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct icon_picture {
    int width;
    int height;
    std::vector<unsigned char> rgba;  // top row first, alpha not premultiplied
};

// The entry of the wanted size, else the file's first entry, at its own size.
std::optional<icon_picture> read_icon(const std::string& file, int width, int height);
