// The .ico reader on bytes: which files give a picture, which give none (the
// window then keeps the default icon), and the picture's pixels.
#include "platform/icon_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ico_bytes.h"

namespace {

using namespace ico_bytes;

struct icon_case {
    const char* name;
    std::string file;
    int width;  // of the picture read; 0 when the file gives none
    int height;
};

const std::string bmp32 = bmp_entry(32, 32);

std::string with_bytes_at(std::string file, std::size_t at, const std::string& bytes)
{
    return file.replace(at, bytes.size(), bytes);
}

const icon_case icon_cases[] = {
    {"bmp_32_bit", ico({{32, 32, bmp32}}), 32, 32},
    {"png_at_its_own_size", ico({{2, 2, png_2x2}}), 2, 2},
    {"picks_the_32_entry", ico({{16, 16, "junk"}, {32, 32, bmp32}}), 32, 32},
    {"first_entry_when_none_is_32", ico({{16, 16, bmp_entry(16, 32)}, {48, 48, "junk"}}), 16, 16},
    {"empty_file", "", 0, 0},
    {"cursor_file", ico({{32, 32, bmp32}}, 2), 0, 0},
    {"no_entries", ico({}), 0, 0},
    {"directory_past_the_end", ico({{32, 32, bmp32}}).substr(0, 20), 0, 0},
    {"bmp_24_bit", ico({{32, 32, bmp_entry(32, 24)}}), 0, 0},
    {"bmp_wider_than_256", ico({{32, 32, bmp_entry(257, 32)}}), 0, 0},
    {"bmp_negative_width", ico({{32, 32, with_bytes_at(bmp32, 4, le(0xffffffe0, 4))}}), 0, 0},
    {"bmp_header_past_the_rows", ico({{32, 32, with_bytes_at(bmp32, 0, le(0xfffffff0, 4))}}), 0, 0},
    {"truncated_entry", ico({{32, 32, bmp32}}).substr(0, 200), 0, 0},
    {"entry_offset_past_the_end", with_bytes_at(ico({{32, 32, bmp32}}), 18, le(0xffffffff, 4)), 0,
     0},
    {"entry_size_past_the_end", with_bytes_at(ico({{32, 32, bmp32}}), 14, le(0xffffffff, 4)), 0, 0},
    {"corrupt_png", ico({{2, 2, png_2x2.substr(0, 40)}}), 0, 0},
};

class IconBytes : public testing::TestWithParam<icon_case> {};

TEST_P(IconBytes, GiveAPictureOrNone)
{
    const icon_case& c = GetParam();
    const std::optional<icon_picture> picture = read_icon(c.file, 32, 32);
    ASSERT_EQ(picture.has_value(), c.width > 0);
    if (!picture)
        return;
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
}

INSTANTIATE_TEST_SUITE_P(Icon, IconBytes, testing::ValuesIn(icon_cases),
                         [](const testing::TestParamInfo<icon_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(IconPicture, DirectorySideZeroStandsFor256)
{
    const std::optional<icon_picture> picture =
        read_icon(ico({{16, 16, "junk"}, {0, 0, bmp_entry(256, 32)}}), 256, 256);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256);
}

TEST(IconPicture, PngPixelsAsStored)
{
    const std::optional<icon_picture> picture = read_icon(ico({{2, 2, png_2x2}}), 32, 32);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rgba, (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255,  //
                                                         0, 0, 255, 255, 255, 255, 255, 128}));
}

// BMP rows are stored bottom-up as BGRA; the picture is top row first, RGBA.
TEST(IconPicture, BmpRowsTurnedAndChannelsSwapped)
{
    std::string entry = bmp_entry(2, 32);
    const std::string bottom_then_top = "\x01\x02\x03\x04\x05\x06\x07\x08"
                                        "\x11\x12\x13\x14\x15\x16\x17\x18";
    entry.replace(40, bottom_then_top.size(), bottom_then_top);
    const std::optional<icon_picture> picture = read_icon(ico({{2, 2, entry}}), 32, 32);
    ASSERT_TRUE(picture);
    const std::vector<unsigned char> top_then_bottom = {
        0x13, 0x12, 0x11, 0x14, 0x17, 0x16, 0x15, 0x18,  // top row
        0x03, 0x02, 0x01, 0x04, 0x07, 0x06, 0x05, 0x08,  // bottom row
    };
    EXPECT_EQ(picture->rgba, top_then_bottom);
}

}  // namespace
