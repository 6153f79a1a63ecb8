// The text of a menu entry, by its position, in UTF-8: on Windows read with
// the wide call (the ANSI one gives the system's code page), elsewhere as the
// window layer keeps it.
#pragma once

#include <string>

#include "platform/window_api.h"

std::string menu_item_text(HMENU menu, int position);
