// The Receiver menu over the window layer's menu calls: what it lists, what
// it checks and what its command ids ask for, as it is made again.
#include "receiver_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu_item_text.h"

namespace {

// The menu as the window shows it: "text" for an item, "[x] text" for a
// checked one, "-" for a separator, "text{...}" for
// a submenu, separated by "|".
std::string shown(HMENU menu)
{
    // The text is built depth first. A submenu is tested before the check mark, and an item with
    // no text is taken for a separator.
    std::string text;
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        const std::string item = menu_item_text(menu, position);
        if (!text.empty())
            text += "|";
        if (HMENU submenu = GetSubMenu(menu, position))
            text += item + "{" + shown(submenu) + "}";
        else if (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED)
            text += "[x] " + item;
        else
            text += item.empty() ? "-" : item;
    }
    return text;
}

const std::vector<serial_port_entry> ports = {
    {"COM3", "USB Serial Device (COM3)", true},
    {"COM8", "Standard Serial over Bluetooth link (COM8)", true},
};

// The Speed submenu when no speed is chosen has Automatic checked and then the eight fixed rates.
// at_9600 is the same submenu with 9600 checked instead.
const std::string any_speed = "&Speed{[x] &Automatic|4800|9600|19200|38400|57600|115200|230400}";
const std::string at_9600 = "&Speed{&Automatic|4800|[x] 9600|19200|38400|57600|115200|230400}";

// One rebuild: the current choice, listed ports and recent sources go in, and the whole popup must
// come out as shown() writes it.
struct menu_case {
    const char* name;
    receiver_choice current;
    std::vector<serial_port_entry> ports;
    std::vector<std::string> recent;
    std::string expected;
};

// From the expected strings: Automatic is checked when the choice names no port. A separator
// follows the ports, and another follows the recent sources, only when there are some. A '&' in a
// label is doubled so the menu shows it rather than taking it as a mnemonic. A typed port that no
// entry lists gets its own checked item after the ports. A speed of 0 leaves Automatic checked.
const menu_case menu_cases[] = {
    {"nothing_listed", {}, {}, {}, "[x] &Automatic|-|&Other source\xE2\x80\xA6|" + any_speed},
    {"ports",
     {"COM8", 9600},
     ports,
     {},
     "&Automatic|-|USB Serial Device (COM3)|[x] Standard Serial over Bluetooth link (COM8)|-|"
     "&Other source\xE2\x80\xA6|" +
         at_9600},
    {"ports_and_recent",
     {},
     ports,
     {"tcp://127.0.0.1:10110", "gpsd"},
     "[x] &Automatic|-|USB Serial Device (COM3)|Standard Serial over Bluetooth link (COM8)|-|"
     "tcp://127.0.0.1:10110|gpsd|-|&Other source\xE2\x80\xA6|" +
         any_speed},
    {"ampersand_shown_as_is",
     {},
     {{"/dev/ttyUSB0", "AT&T GPS", true}},
     {},
     "[x] &Automatic|-|AT&&T GPS|-|&Other source\xE2\x80\xA6|" + any_speed},
    {"typed_port_not_listed_is_shown",
     {"/dev/ttyUSB1", 0},
     ports,
     {},
     "&Automatic|-|USB Serial Device (COM3)|Standard Serial over Bluetooth link (COM8)|-|"
     "[x] /dev/ttyUSB1|-|&Other source\xE2\x80\xA6|" +
         any_speed},
};

TEST(ReceiverMenu, ListsPortsRecentSourcesAndSpeeds)
{
    // The bar already holds &File at position 0, so the Receiver popup must go in at position 1
    // and leave it in place.
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 9000, "&File");
    receiver_menu menu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    char title[32] = {};
    GetMenuStringA(bar, 1, title, sizeof title, MF_BYPOSITION);
    EXPECT_EQ(std::string(title), "&Receiver");
    HMENU popup = GetSubMenu(bar, 1);
    EXPECT_TRUE(menu.is_mine(popup));
    // The same popup is rebuilt for every case in turn, so each expected string also shows that a
    // rebuild leaves nothing of the case before it.
    for (const menu_case& c : menu_cases) {
        menu.rebuild(c.current, c.ports, c.recent);
        EXPECT_EQ(shown(popup), c.expected) << c.name;
    }
}

// The command ids of the items, found by their texts.
UINT id_of(HMENU menu, const std::string& text)
{
    // The search is depth first and returns the first item whose text matches, so texts must be
    // unique across the popup and its submenu. 0 means no match.
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        if (menu_item_text(menu, position) == text)
            return GetMenuItemID(menu, position);
        if (HMENU submenu = GetSubMenu(menu, position))
            if (const UINT id = id_of(submenu, text))
                return id;
    }
    return 0;
}

TEST(ReceiverMenu, EachItemAsksForItsChoice)
{
    HMENU bar = CreateMenu();
    receiver_menu menu(bar, 0);
    HMENU popup = GetSubMenu(bar, 0);
    menu.rebuild({}, ports, {"udp://:10110"});

    struct request_case {
        std::string item;
        receiver_request::request_kind kind;
        std::string port;
        unsigned long baud;
    };
    // Items that pick a source ask for find_the_speed, which leaves the rate to be found. Only the
    // Speed items carry a rate, and Automatic reads with an empty port.
    const request_case cases[] = {
        {"&Automatic", receiver_request::read_port, "", find_the_speed},
        {"Standard Serial over Bluetooth link (COM8)", receiver_request::read_port, "COM8",
         find_the_speed},
        {"udp://:10110", receiver_request::read_port, "udp://:10110", find_the_speed},
        {"&Other source\xE2\x80\xA6", receiver_request::ask_for_source, "", find_the_speed},
        {"19200", receiver_request::set_speed, "", 19200},
        {"230400", receiver_request::set_speed, "", 230400},
    };
    for (const request_case& c : cases) {
        const UINT id = id_of(popup, c.item);
        EXPECT_GE(id, 9200u) << c.item << ": apart from the fixed and View items";
        const receiver_request request = menu.request_of(id);
        EXPECT_EQ(request.kind, c.kind) << c.item;
        EXPECT_EQ(request.port, c.port) << c.item;
        EXPECT_EQ(request.baud, c.baud) << c.item;
    }
    // 9000, the &File id in the first test, and 9100 lie below the menu's ids and ask for nothing.
    // 9399 holds no item after this rebuild.
    EXPECT_EQ(menu.request_of(9000).kind, receiver_request::nothing);
    EXPECT_EQ(menu.request_of(9100).kind, receiver_request::nothing);
    EXPECT_EQ(menu.request_of(9399).kind, receiver_request::nothing) << "no such port item";
}

}  // namespace
