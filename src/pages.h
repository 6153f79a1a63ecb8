// The pages the window shows, chosen from the "&View" menu or in turn with
// Tab: the dashboard, the receiver's satellites, the sentences received.
#pragma once

#include <string>

#include "platform/window_api.h"

enum class window_page { dashboard, satellites, sentences };

// The page after `shown`, round to the first.
window_page next_page(window_page shown);

// Inserts the "&View" menu into the menu bar at `position`. Its items have
// command ids of their own, apart from those of the bar's fixed items.
void add_view_menu(HMENU bar, UINT position);

// The page a command id of the "&View" menu chooses; false for any other id.
bool page_chosen_by(UINT command, window_page& chosen);
