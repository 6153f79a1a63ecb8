// The "&Receiver" menu: where the receiver is read from, as the user picks
// it. Its items change with the machine's ports and the sources used, so it
// is made again each time it opens, and has command ids of its own, apart
// from the menu bar's fixed items (9000 on) and the "&View" menu's (9100 on).
//
// Threads: made, rebuilt and asked by the window's thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/port_list.h"
#include "platform/window_api.h"
#include "receiver_choice.h"

// What a command of the menu asks for.
struct receiver_request {
    enum request_kind { nothing, read_port, set_speed, ask_for_source };
    request_kind kind = nothing;
    std::string port;                     // read_port: the port or network source; "" to search
    unsigned long baud = find_the_speed;  // set_speed
};

class receiver_menu {
public:
    // Inserts the menu, empty until it first opens, into the bar at
    // `position`.
    receiver_menu(HMENU bar, UINT position);
    receiver_menu(const receiver_menu&) = delete;
    receiver_menu& operator=(const receiver_menu&) = delete;

    // True when `popup` (a WM_INITMENUPOPUP's) is this menu's own.
    bool is_mine(HMENU popup) const { return popup == popup_; }

    // Fills the menu: "Automatic", the ports by their labels, the recent
    // network sources, "Other source…" and the "Speed" submenu, the current
    // choice checked.
    void rebuild(const receiver_choice& current, const std::vector<serial_port_entry>& ports,
                 const std::vector<std::string>& recent);

    // What the command id asks for, as the menu was when it was last filled;
    // `nothing` for another menu's id.
    receiver_request request_of(UINT command) const;

private:
    void add_item(HMENU menu, UINT command, const std::string& text, bool checked);

    HMENU popup_;
    // The port or source each port item stands for, by its place.
    std::vector<std::string> sources_;
};

// The item texts, as the menu shows them.
extern const char receiver_menu_title[];
extern const char automatic_item[];
extern const char other_source_item[];
extern const char speed_item[];
