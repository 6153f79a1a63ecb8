#include "menu.h"

#include <cstring>

namespace {

menu::cmdref* new_spare()
{
    menu::cmdref* spare = new menu::cmdref();
    spare->next = nullptr;
    return spare;
}

// Titles match as the C strings the menu calls see: exact bytes up to the
// first NUL, case and ampersands included.
bool same_title(const std::string& a, const std::string& b)
{
    return std::strcmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

menu::menu()
{
    hMenu = CreateMenu();
    nextId = 9000;
    head = new_spare();
}

void menu::addMenuItem(std::string menuTitle, std::string itemTitle, bool isSubmenu)
{
    // The first filled record whose menu or item title is this menu title
    // owns the popup the item goes into; without one it goes on the bar.
    HMENU parent = hMenu;
    cmdref* spare = head;
    for (; spare->next != nullptr; spare = spare->next) {
        if (parent == hMenu &&
            (same_title(menuTitle, spare->menuTitle) || same_title(menuTitle, spare->itemTitle)))
            parent = spare->hPopup;
    }

    spare->menuTitle = menuTitle;
    spare->itemTitle = itemTitle;
    spare->id = nextId;
    spare->hPopup = CreatePopupMenu();

    const UINT_PTR command = static_cast<UINT_PTR>(static_cast<UINT>(nextId));
    if (isSubmenu) {
        AppendMenuA(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(spare->hPopup), itemTitle.c_str());
    } else if (parent != hMenu) {
        AppendMenuA(parent, MF_STRING, command, itemTitle.c_str());
    } else {
        AppendMenuA(spare->hPopup, MF_STRING, command, itemTitle.c_str());
        AppendMenuA(hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(spare->hPopup), menuTitle.c_str());
    }

    spare->next = new_spare();
    ++nextId;
}

std::string menu::getCommand(unsigned int id)
{
    for (cmdref* record = head; record->next != nullptr; record = record->next) {
        if (static_cast<unsigned int>(record->id) == id)
            return record->menuTitle + "_" + record->itemTitle;
    }
    return "";
}
