// Menu items whose text is UTF-8 (a port's name from the system, "…"): on
// Windows appended with the wide call, elsewhere as the window layer takes
// all text.
#pragma once

#include <string>

#include "platform/window_api.h"

BOOL append_menu_text(HMENU menu, UINT flags, UINT_PTR id_or_popup, const std::string& text);
