// The window's menu bar, built from (menu title, item title) pairs, and the
// map from a command id back to its command name "menu_item".
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_api.h"

class menu {
public:
    struct cmdref {
        std::int32_t id;
        std::string menuTitle;
        std::string itemTitle;
        HMENU hPopup;
        cmdref* next;
    };

    cmdref* head;
    std::int32_t nextId;
    HMENU hMenu;

    menu();
    void addMenuItem(std::string menuTitle, std::string itemTitle, bool isSubmenu);
    std::string getCommand(unsigned int id);
};
