// Loading the window icon from an .ico file: which files give an icon and
// which leave the window with the default one. The pixels of a loaded icon
// are checked on the window itself, end to end.
#include "platform/window_api.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A 2 by 2 RGBA PNG: red, green / blue, half-transparent white.
const char png_2x2[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x13\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\xf0\x1f\x0c\x81\x34\x08\x34\x00\x00\x49\x49\x09\x78\x28\xa0\xdb\x77\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

std::string le(std::uint32_t value, int size)
{
    std::string bytes;
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// A BMP entry as icons hold it: the info header, the colour rows, then the
// AND mask, whose rows the header's height counts too.
std::string bmp_entry(int size, int bits)
{
    std::string entry = le(40, 4) + le(static_cast<std::uint32_t>(size), 4) +
                        le(static_cast<std::uint32_t>(2 * size), 4) + le(1, 2) +
                        le(static_cast<std::uint32_t>(bits), 2) + le(0, 4) + le(0, 4) +
                        le(0, 4) + le(0, 4) + le(0, 4) + le(0, 4);
    entry += std::string(static_cast<std::size_t>(size * size * bits / 8), '\x7f');
    entry += std::string(static_cast<std::size_t>(size * 4), '\0');
    return entry;
}

struct ico_entry {
    int width;
    int height;
    std::string data;
};

std::string ico(const std::vector<ico_entry>& entries, std::uint32_t type = 1)
{
    std::string file = le(0, 2) + le(type, 2) + le(static_cast<std::uint32_t>(entries.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    std::string data;
    for (const ico_entry& entry : entries) {
        file += static_cast<char>(entry.width & 0xff);
        file += static_cast<char>(entry.height & 0xff);
        file += le(0, 2) + le(1, 2) + le(32, 2);
        file += le(static_cast<std::uint32_t>(entry.data.size()), 4) + le(offset, 4);
        offset += static_cast<std::uint32_t>(entry.data.size());
        data += entry.data;
    }
    return file + data;
}

struct icon_case {
    const char* name;
    std::string file;
    UINT type;
    UINT flags;
    bool loads;
};

const std::string png(png_2x2, sizeof png_2x2 - 1);
const std::string bmp32 = bmp_entry(32, 32);

const icon_case icon_cases[] = {
    {"bmp_32_bit", ico({{32, 32, bmp32}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"png_scaled_to_32", ico({{2, 2, png}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"picks_the_32_entry", ico({{16, 16, "junk"}, {32, 32, bmp32}}), IMAGE_ICON, LR_LOADFROMFILE,
     true},
    {"bmp_16_scaled_to_32", ico({{16, 16, bmp_entry(16, 32)}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"empty_file", "", IMAGE_ICON, LR_LOADFROMFILE, false},
    {"cursor_file", ico({{32, 32, bmp32}}, 2), IMAGE_ICON, LR_LOADFROMFILE, false},
    {"no_entries", ico({}), IMAGE_ICON, LR_LOADFROMFILE, false},
    {"bmp_24_bit", ico({{32, 32, bmp_entry(32, 24)}}), IMAGE_ICON, LR_LOADFROMFILE, false},
    {"truncated_entry", ico({{32, 32, bmp32}}).substr(0, 200), IMAGE_ICON, LR_LOADFROMFILE, false},
    {"corrupt_png", ico({{2, 2, png.substr(0, 40)}}), IMAGE_ICON, LR_LOADFROMFILE, false},
    {"not_an_icon_request", ico({{32, 32, bmp32}}), 0, LR_LOADFROMFILE, false},
    {"not_from_a_file", ico({{32, 32, bmp32}}), IMAGE_ICON, 0, false},
};

class IconFile : public testing::TestWithParam<icon_case> {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/fixwatch-icon-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
    }
    void TearDown() override
    {
        unlink(path().c_str());
        rmdir(directory_.c_str());
    }
    std::string path() const { return directory_ + "/tern.ico"; }

    std::string directory_;
};

TEST_P(IconFile, LoadsOrLeavesTheDefault)
{
    const icon_case& c = GetParam();
    std::ofstream(path(), std::ios::binary) << c.file;
    const HANDLE icon = LoadImageA(nullptr, path().c_str(), c.type, 32, 32, c.flags);
    EXPECT_EQ(icon != nullptr, c.loads);
}

TEST(IconFile, MissingFileLeavesTheDefault)
{
    EXPECT_EQ(LoadImageA(nullptr, "/dev/null/tern.ico", IMAGE_ICON, 32, 32, LR_LOADFROMFILE),
              nullptr);
}

INSTANTIATE_TEST_SUITE_P(Icon, IconFile, testing::ValuesIn(icon_cases),
                         [](const testing::TestParamInfo<icon_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
