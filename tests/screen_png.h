// A grab of the screen saved as a PNG picture, for a person to look at what
// an end-to-end test saw.
#pragma once

#include <string>

#include "virtual_display.h"

// Writes nothing when the file cannot be made.
void save_png(const screen_region& shot, const std::string& path);
