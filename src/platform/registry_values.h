// Reading the values of a registry key, for the port list and the settings.
#pragma once

#include <windows.h>

#include <map>
#include <string>

struct registry_value {
    DWORD type;         // REG_SZ, REG_DWORD, ...
    std::string bytes;  // the data as stored
};

// The values of the open `key` by name. A value that grows while the key is
// read is left out.
std::map<std::string, registry_value> registry_values(HKEY key);

// The text of a string value: its bytes up to the first NUL, since the
// registry neither guarantees one at the end nor forbids several.
std::string registry_text(const std::string& bytes);
