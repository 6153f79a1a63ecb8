#include "platform/menu_text.h"

#include "platform/utf16.h"

BOOL append_menu_text(HMENU menu, UINT flags, UINT_PTR id_or_popup, const std::string& text)
{
    return AppendMenuW(menu, flags, id_or_popup, utf16_of(text).c_str());
}
