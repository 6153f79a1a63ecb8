#include "pages.h"

#include <iterator>

namespace {

struct page_item {
    window_page shown;
    const char* title;
};

// In menu order, which Tab follows too.
const page_item page_items[] = {
    {window_page::dashboard, "Dashboard"},
    {window_page::satellites, "Satellites"},
    {window_page::sentences, "Sentences"},
};

// Well apart from the fixed items' ids, which count up from 9000.
const UINT first_view_command = 9100;

}  // namespace

window_page next_page(window_page shown)
{
    for (std::size_t i = 0; i < std::size(page_items); ++i)
        if (page_items[i].shown == shown)
            return page_items[(i + 1) % std::size(page_items)].shown;
    return window_page::dashboard;
}

void add_view_menu(HMENU bar, UINT position)
{
    HMENU view = CreatePopupMenu();
    for (std::size_t i = 0; i < std::size(page_items); ++i)
        AppendMenuA(view, MF_STRING, first_view_command + i, page_items[i].title);
    InsertMenuA(bar, position, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(view),
                "&View");
}

bool page_chosen_by(UINT command, window_page& chosen)
{
    if (command < first_view_command || command >= first_view_command + std::size(page_items))
        return false;
    chosen = page_items[command - first_view_command].shown;
    return true;
}
