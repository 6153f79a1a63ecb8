// Where this user's settings are kept: on Windows the values of a registry
// key below HKEY_CURRENT_USER, elsewhere a file in the user's configuration
// folder. Either is named by a string, so that tests can name their own.
// Called by the window's thread.
#pragma once

#include <string>

#include "settings.h"

// The place of this user's settings: on Windows the key "Software\Fixwatch";
// elsewhere $XDG_CONFIG_HOME/fixwatch/fixwatch.conf, or
// ~/.config/fixwatch/fixwatch.conf when XDG_CONFIG_HOME is unset, empty or
// not an absolute path; "" when there is no home folder either.
std::string user_settings_place();

// The settings kept at `place`: none, and no problem, when nothing is kept
// there yet. A problem names the place.
loaded_settings load_settings(const std::string& place);

// Keeps `values` at `place`. A file is replaced whole, so that a reader, or
// a crash, sees the old settings or the new and never a mix; each registry
// value is replaced whole. The problem when it could not, naming the place;
// what was kept there before is then still there.
std::string save_settings(const std::string& place, const settings& values);
