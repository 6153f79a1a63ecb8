// .ico files built in memory, entry by entry, for the icon tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ico_bytes {

// A 2 by 2 RGBA PNG: red, green / blue, white at alpha 128.
inline const char png_2x2_bytes[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x28\xa0\xdb\x77\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
inline const std::string png_2x2(png_2x2_bytes, sizeof png_2x2_bytes - 1);

inline std::string le(std::uint32_t value, int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// A BMP entry as icons hold it: the info header, the colour rows (all bytes
// 0x7f), then the AND mask, whose rows the header's height counts too.
inline std::string bmp_entry(int size, int bits)
{
    std::string entry = le(40, 4) + le(static_cast<std::uint32_t>(size), 4) +
                        le(static_cast<std::uint32_t>(2 * size), 4) + le(1, 2) +
                        le(static_cast<std::uint32_t>(bits), 2) + le(0, 4) + le(0, 4) + le(0, 4) +
                        le(0, 4) + le(0, 4) + le(0, 4);
    entry += std::string(static_cast<std::size_t>(size * size * bits / 8), '\x7f');
    entry += std::string(static_cast<std::size_t>(size * 4), '\0');
    return entry;
}

struct entry {
    int width;
    int height;
    std::string data;
};

// The file of the entries in order; type 1 is an icon, 2 a cursor.
inline std::string ico(const std::vector<entry>& entries, std::uint32_t type = 1)
{
    std::string file = le(0, 2) + le(type, 2) + le(static_cast<std::uint32_t>(entries.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    std::string data;
    for (const entry& e : entries) {
        file += static_cast<char>(e.width & 0xff);
        file += static_cast<char>(e.height & 0xff);
        file += le(0, 2) + le(1, 2) + le(32, 2);
        file += le(static_cast<std::uint32_t>(e.data.size()), 4) + le(offset, 4);
        offset += static_cast<std::uint32_t>(e.data.size());
        data += e.data;
    }
    return file + data;
}

}  // namespace ico_bytes
