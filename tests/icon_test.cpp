// LoadImageA on an .ico file: an icon for a file the reader takes, the
// default (no handle) for anything else. Which bytes the reader takes is
// tested on the reader itself (icon_file_test.cpp); the pixels of a loaded
// icon are checked on the window, end to end.
#include "platform/window_api.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ico_bytes.h"

namespace {

using namespace ico_bytes;

struct icon_case {
    const char* name;
    std::string file;
    UINT type;
    UINT flags;
    bool loads;
};

const std::string bmp32 = bmp_entry(32, 32);

const icon_case icon_cases[] = {
    {"bmp_32_bit", ico({{32, 32, bmp32}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"png_scaled_to_32", ico({{2, 2, png_2x2}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"bmp_16_scaled_to_32", ico({{16, 16, bmp_entry(16, 32)}}), IMAGE_ICON, LR_LOADFROMFILE, true},
    {"truncated_entry", ico({{32, 32, bmp32}}).substr(0, 200), IMAGE_ICON, LR_LOADFROMFILE, false},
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
