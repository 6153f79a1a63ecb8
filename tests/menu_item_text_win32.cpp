#include "menu_item_text.h"

#include "platform/utf16.h"

std::string menu_item_text(HMENU menu, int position)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return utf8_of(text);
}
