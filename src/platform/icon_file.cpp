#include "platform/icon_file.h"

#include <png.h>

#include <cstdint>

namespace {

// Windows shows nothing larger; the limit also bounds what a hostile header
// can make the reader allocate.
const int largest_side = 256;

std::uint32_t read_le(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool side_fits(long side)
{
    return side > 0 && side <= largest_side;
}

// A 32-bit BMP entry: an info header, then BGRA rows from the bottom up; its
// height counts the colour rows and the AND mask's rows together.
std::optional<icon_picture> read_bmp(const std::string& entry)
{
    if (entry.size() < 40)
        return std::nullopt;
    const std::uint32_t header_size = read_le(entry, 0, 4);
    const int width = static_cast<std::int32_t>(read_le(entry, 4, 4));
    const int height = static_cast<std::int32_t>(read_le(entry, 8, 4)) / 2;
    const std::uint32_t bits = read_le(entry, 14, 2);
    const std::uint32_t compression = read_le(entry, 16, 4);
    if (header_size < 40 || bits != 32 || compression != 0 || !side_fits(width) ||
        !side_fits(height))
        return std::nullopt;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    if (entry.size() < header_size + row * rows)
        return std::nullopt;
    icon_picture picture{width, height, std::vector<unsigned char>(row * rows)};
    for (int y = 0; y < height; ++y) {
        const std::size_t from = header_size + row * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t in = from + static_cast<std::size_t>(x) * 4;
            unsigned char* out =
                &picture.rgba[row * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4];
            out[0] = static_cast<unsigned char>(entry[in + 2]);
            out[1] = static_cast<unsigned char>(entry[in + 1]);
            out[2] = static_cast<unsigned char>(entry[in]);
            out[3] = static_cast<unsigned char>(entry[in + 3]);
        }
    }
    return picture;
}

std::optional<icon_picture> read_png(const std::string& entry)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, entry.data(), entry.size()))
        return std::nullopt;
    if (!side_fits(image.width) || !side_fits(image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    icon_picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                         std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
    // Frees the image's reader, whether or not the rows were read.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
        return std::nullopt;
    return picture;
}

// A directory side of 0 stands for 256.
int directory_side(const std::string& file, std::size_t at)
{
    const int side = static_cast<int>(read_le(file, at, 1));
    return side ? side : 256;
}

}  // namespace

std::optional<icon_picture> read_icon(const std::string& file, int width, int height)
{
    const std::size_t directory_entry = 16;
    if (file.size() < 6 || read_le(file, 0, 2) != 0 || read_le(file, 2, 2) != 1)
        return std::nullopt;
    const std::size_t count = read_le(file, 4, 2);
    if (count == 0 || file.size() < 6 + count * directory_entry)
        return std::nullopt;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + i * directory_entry;
        if (directory_side(file, at) == width && directory_side(file, at + 1) == height) {
            chosen = i;
            break;
        }
    }
    const std::size_t at = 6 + chosen * directory_entry;
    const std::size_t size = read_le(file, at + 8, 4);
    const std::size_t offset = read_le(file, at + 12, 4);
    if (offset > file.size() || size > file.size() - offset)
        return std::nullopt;
    const std::string entry = file.substr(offset, size);
    const bool is_png = entry.compare(0, 4, "\x89PNG") == 0;
    return is_png ? read_png(entry) : read_bmp(entry);
}
