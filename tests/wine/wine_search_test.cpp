// The search for a receiver under Wine, with COM ports mapped as a user maps
// them for good (Wine\Ports, the prefix restarted), so that Windows lists
// them: the program started with no port and nothing remembered finds the
// receiver on a listed port at its own speed, with nothing on COM5; another
// listed port chosen in the Receiver menu is read at once, and again at the
// next start.
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "wine_app.h"
#include "wine_ports.h"

namespace {

using namespace std::chrono_literals;

// What serial_ports_text.exe says of the prefix's ports, line by line.
std::vector<std::string> serial_ports_text()
{
    const std::string command =
        "timeout 60 " + std::string(wine) + " " + SERIAL_PORTS_TEXT_EXE + " </dev/null";
    FILE* reader = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (!reader)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, reader)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    pclose(reader);
    return lines;
}

bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Nothing on COM5 and nothing remembered: the program has only the search.
class WineReceiverSearch : public wine_app_fixture {
protected:
    void SetUp() override
    {
        wine_app_fixture::SetUp();
        std::filesystem::remove(std::string(std::getenv("WINEPREFIX")) + "/dosdevices/com5");
    }

    const receiver_choice_forgotten forgotten_;
};

TEST_F(WineReceiverSearch, PortsMappedThroughWinePortsAreListedAndSearched)
{
    pty_receiver com3;
    pty_receiver com8;
    const wine_ports_mapping mapping({{"COM3", com3.path()}, {"COM8", com8.path()}});
    const std::vector<std::string> lines = serial_ports_text();
    std::string said;
    for (const std::string& line : lines)
        said += line + "\n";
    EXPECT_TRUE(holds(lines, "COM3\tCOM3")) << said;
    EXPECT_TRUE(holds(lines, "COM8\tCOM8")) << said;
    // COM5 first, then the listed ports by number.
    const auto first_try = std::find(lines.begin(), lines.end(), "try \\\\.\\COM5");
    ASSERT_NE(first_try, lines.end()) << said;
    const auto com3_try = std::find(first_try, lines.end(), "try \\\\.\\COM3");
    EXPECT_NE(com3_try, lines.end()) << said;
    EXPECT_NE(std::find(com3_try, lines.end(), "try \\\\.\\COM8"), lines.end()) << said;
}

// The receiver talks at 9600 on COM3: the search passes over COM5, which is
// not there, tries each listed port before it, and finds COM3's speed.
TEST_F(WineReceiverSearch, FindsTheReceiverOnAListedPortAtItsSpeed)
{
    sentence_feeder com3(south_west, B9600);
    const wine_ports_mapping mapping({{"COM3", com3.path()}});
    const window_box window = start();
    EXPECT_TRUE(shows(client_area(window), south_west, 120s))
        << com3.sent() << " lines sent to COM3, " << com3.pending() << " bytes of them unread";
    EXPECT_EQ(com3.speed(), B9600);
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

// The Receiver menu from the keyboard: Alt+R opens it with "Automatic" lit,
// and the listed ports follow it in the order of the port list. COM8 chosen
// there is read at once and remembered in the registry, so the next start
// reads it again without a word on the command line.
TEST_F(WineReceiverSearch, PortChosenInTheReceiverMenuIsReadAndReadAgainAfterARestart)
{
    sentence_feeder com3(south_west);
    sentence_feeder com8(worked_example);
    const wine_ports_mapping mapping({{"COM3", com3.path()}, {"COM8", com8.path()}});
    std::size_t com8_place = 0;
    std::string said;
    for (const std::string& line : serial_ports_text()) {
        said += line + "\n";
        if (line.find('\t') == std::string::npos)
            continue;
        ++com8_place;
        if (line.compare(0, 5, "COM8\t") == 0)
            break;
    }
    ASSERT_GT(com8_place, 0u) << said;

    window_box window = start();
    EXPECT_TRUE(shows(client_area(window), south_west, 120s)) << "the search finds COM3";
    press_key(window.id, "alt+r");
    std::this_thread::sleep_for(500ms);
    for (std::size_t step = 0; step < com8_place; ++step)
        xdotool("key Down");
    xdotool("key Return");
    EXPECT_TRUE(shows(client_area(window), worked_example, 60s)) << "COM8 chosen in the menu";
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);

    window = start();
    EXPECT_TRUE(shows(client_area(window), worked_example, 60s)) << "COM8 remembered";
    press_key(window.id, "Escape");
    EXPECT_EQ(exit_code(), 0);
}

}  // namespace
