/*
 * Reads every value of an open registry key into a map by name, sizing both buffers once from
 * RegQueryInfoKeyA's longest name and data, and cuts a string value's text at its first NUL.
 */
#include "platform/registry_values.h"

#include <vector>

std::map<std::string, registry_value> registry_values(HKEY key)
{
    DWORD count = 0;
    DWORD longest_name = 0;
    DWORD longest_data = 0;
    std::map<std::string, registry_value> values;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longest_name, &longest_data, nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    // The longest-name count excludes the terminating NUL, hence the extra byte.
    std::vector<char> name(longest_name + 1);
    std::vector<BYTE> data(longest_data + 1);
    for (DWORD index = 0; index < count; ++index) {
        DWORD name_size = static_cast<DWORD>(name.size());
        DWORD data_size = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        if (RegEnumValueA(key, index, name.data(), &name_size, nullptr, &type, data.data(),
                          &data_size) == ERROR_SUCCESS)
            values[std::string(name.data(), name_size)] = {
                type, std::string(reinterpret_cast<const char*>(data.data()), data_size)};
    }
    return values;
}

std::string registry_text(const std::string& bytes)
{
    // Without any NUL, find gives npos and the whole string is kept; "COM3\0\0" gives "COM3".
    return bytes.substr(0, bytes.find('\0'));
}
