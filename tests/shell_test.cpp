// The window procedure's answer to each input, with the program's two menus
// in the global menu as the entry point adds them. No window is needed: the
// quit request is a posted message, read back from the queue.
#include "main.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class WindowProcedure : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        m.addMenuItem("&File", "Exit", false);
        m.addMenuItem("&Help", "About", false);
    }

    void SetUp() override { ASSERT_FALSE(take_message(message_)); }

    static bool take_message(MSG& message)
    {
        return PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
    }

    // True when the one message waiting is the quit message with code 0.
    static bool quit_posted()
    {
        MSG message = {};
        const bool taken = take_message(message);
        MSG after = {};
        const bool more = take_message(after);
        return taken && !more && message.message == WM_QUIT && message.wParam == 0;
    }

    static bool nothing_posted()
    {
        MSG message = {};
        return !take_message(message);
    }

    MSG message_ = {};
};

TEST_F(WindowProcedure, EscapePostsQuitWithCodeZero)
{
    EXPECT_EQ(WndProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0x00010001), 0);
    EXPECT_TRUE(quit_posted());
}

TEST_F(WindowProcedure, EveryOtherKeyDoesNothing)
{
    for (WPARAM key = 0; key < 256; ++key) {
        if (key == VK_ESCAPE)
            continue;
        EXPECT_EQ(WndProc(nullptr, WM_KEYDOWN, key, 1), 0) << "key " << key;
        EXPECT_TRUE(nothing_posted()) << "key " << key;
    }
}

TEST_F(WindowProcedure, CloseBoxPostsQuit)
{
    EXPECT_EQ(WndProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(quit_posted());
}

TEST_F(WindowProcedure, CreationAndDestructionRequestNothing)
{
    for (UINT message : {WM_CREATE, WM_DESTROY}) {
        EXPECT_EQ(WndProc(nullptr, message, 0, 0), 0) << "message " << message;
        EXPECT_TRUE(nothing_posted()) << "message " << message;
    }
}

struct command_case {
    WPARAM wParam;
    bool quits;
};

// The high word of wParam is the notification code (1 from an accelerator)
// and does not change the command.
const command_case command_cases[] = {
    {9000, true},  {0x10000 | 9000, true},  {0, false},      {8999, false},
    {9002, false}, {0x10000 | 9002, false}, {0xFFFF, false},
};

TEST_F(WindowProcedure, FileExitQuitsAndUnknownCommandsDoNothing)
{
    for (const command_case& c : command_cases) {
        EXPECT_EQ(WndProc(nullptr, WM_COMMAND, c.wParam, 0), 0) << "wParam " << c.wParam;
        if (c.quits)
            EXPECT_TRUE(quit_posted()) << "wParam " << c.wParam;
        else
            EXPECT_TRUE(nothing_posted()) << "wParam " << c.wParam;
    }
}

TEST(AboutText, TwelveLinesEachEndingInALineFeed)
{
    const std::vector<std::string> expected = {
        std::string(38, ' '),
        "    Fixwatch    ",
        "   " + std::string(32, '-') + "   ",
        std::string(38, ' '),
        "",  // maker line
        "",  // maker line
        "",  // maker line
        std::string(38, ' '),
        "",  // maker line
        std::string(38, ' '),
        " Bluetooth and NMEA 0183 Compliant.   ",
        std::string(38, ' '),
    };
    const std::string text = about_text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::vector<std::string> lines;
    std::istringstream reader(text);
    for (std::string line; std::getline(reader, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (expected[i].empty())
            EXPECT_EQ(lines[i].size(), 38u) << "line " << i + 1 << ": \"" << lines[i] << "\"";
        else
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
}

}  // namespace
