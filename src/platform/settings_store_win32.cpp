// The settings as values of a registry key of the user's: Port (a string),
// Baud (a number) and Recent (a list of strings, newest first).
#include "platform/settings_store.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "platform/registry_values.h"

namespace {

// The key's path below HKEY_CURRENT_USER, which load_settings and save_settings both open under
// that root.
const char user_key[] = "Software\\Fixwatch";
// Put before the place in every problem, so that the message names the whole key and not only its
// path below the root.
const char root_name[] = "HKEY_CURRENT_USER\\";

// Each value with its type and the setting it holds.
struct stored_setting {
    // The registry value's name, which load_settings matches exactly when it looks a value up in
    // stored_settings.
    const char* value;
    DWORD type;
    const char* type_name;
    // The setting's name as apply_setting takes it.
    const char* key;
};

const stored_setting port_setting = {"Port", REG_SZ, "REG_SZ", "port"};
const stored_setting baud_setting = {"Baud", REG_DWORD, "REG_DWORD", "baud"};
const stored_setting recent_setting = {"Recent", REG_MULTI_SZ, "REG_MULTI_SZ", "recent"};
// The values load_settings knows; any other value under the key is reported as unknown, and the
// rest are still taken.
const stored_setting stored_settings[] = {port_setting, baud_setting, recent_setting};

// The system's words for an error code, else its number.
std::string system_message(LONG error)
{
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    // System messages end in a full stop and a line break; trimming them lets the message follow a
    // colon in one line.
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                          text[length - 1] == '.' || text[length - 1] == ' '))
        --length;
    // When FormatMessageA finds no words, the length is 0 and, for example, code 5 becomes "error
    // 5".
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

std::string failure(const std::string& action, const std::string& place, LONG error)
{
    return "cannot " + action + " " + root_name + place + ": " + system_message(error);
}

// The texts of a value as settings: one for a string or a number, each
// string of a list.
std::vector<std::string> texts_of(const registry_value& value)
{
    if (value.type == REG_DWORD) {
        DWORD number = 0;
        // take_value has already checked that the value is exactly sizeof(DWORD) bytes, so the
        // copy fills the number; bytes 80 25 00 00 give 9600.
        std::copy(value.bytes.begin(), value.bytes.end(), reinterpret_cast<char*>(&number));
        return {std::to_string(number)};
    }
    if (value.type == REG_SZ)
        return {registry_text(value.bytes)};
    // Any other type is read as a list: "a\0b\0\0" gives {"a", "b"}, and a last string with no NUL
    // runs to the end of the bytes.
    std::vector<std::string> texts;
    const std::string& bytes = value.bytes;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        // An empty string ends the list.
        if (end == start)
            break;
        texts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return texts;
}

// The problem with `value` as the setting `kind`, after taking it.
std::string take_value(settings& values, const stored_setting& kind, const registry_value& value)
{
    // A value of the wrong type, or a number of the wrong size, is refused whole, and none of its
    // texts are taken.
    if (value.type != kind.type || (kind.type == REG_DWORD && value.bytes.size() != sizeof(DWORD)))
        return std::string(kind.value) + " is not a " + kind.type_name;
    problem_list problems;
    // For a list each string is applied in turn under the same setting, and a bad string does not
    // stop the later ones.
    for (const std::string& text : texts_of(value)) {
        const std::string problem = apply_setting(values, kind.key, text);
        if (!problem.empty())
            problems.add(std::string(kind.value) + ": " + problem);
    }
    return problems.summary();
}

std::string string_bytes(const std::string& text)
{
    // The NUL is part of the REG_SZ data that set_value stores.
    return text + '\0';
}

std::string number_bytes(DWORD number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

// Each string closed by a NUL, and the list by one more.
std::string list_bytes(const std::vector<std::string>& texts)
{
    // {"a", "b"} gives "a\0b\0\0".
    std::string bytes;
    for (const std::string& text : texts)
        bytes += string_bytes(text);
    return bytes + '\0';
}

LONG set_value(HKEY key, const stored_setting& kind, const std::string& bytes)
{
    // The size covers all of `bytes`, their NULs included.
    return RegSetValueExA(key, kind.value, 0, kind.type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

}  // namespace

std::string user_settings_place()
{
    // Only the path below the root; the root is always HKEY_CURRENT_USER.
    return user_key;
}

loaded_settings load_settings(const std::string& place)
{
    HKEY key;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, place.c_str(), 0, KEY_QUERY_VALUE, &key);
    // A missing key means nothing is kept yet: no settings, and no problem.
    if (opened == ERROR_FILE_NOT_FOUND)
        return {};
    if (opened != ERROR_SUCCESS)
        return {settings(), failure("read", place, opened)};
    // All values are read before the key is closed and before any is parsed.
    const auto values = registry_values(key);
    RegCloseKey(key);
    loaded_settings loaded;
    problem_list problems;
    for (const auto& value : values) {
        const stored_setting* kind =
            std::find_if(std::begin(stored_settings), std::end(stored_settings),
                         [&value](const stored_setting& k) { return value.first == k.value; });
        const std::string problem = kind == std::end(stored_settings)
                                        ? "unknown value \"" + value.first + "\""
                                        : take_value(loaded.values, *kind, value.second);
        if (!problem.empty())
            problems.add(problem);
    }
    // The problems of every value are joined and given once, after the full name of the key.
    if (!problems.summary().empty())
        loaded.problem = root_name + place + ": " + problems.summary();
    return loaded;
}

std::string save_settings(const std::string& place, const settings& values)
{
    const settings kept = storable_settings(values);
    HKEY key;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, place.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return failure("write", place, result);
    // Written in the order Port, Baud, Recent; the first write that fails stops the later ones,
    // and the values written before it stay written.
    result = set_value(key, port_setting, string_bytes(kept.port));
    if (result == ERROR_SUCCESS)
        result = set_value(key, baud_setting, number_bytes(kept.baud));
    if (result == ERROR_SUCCESS)
        result = set_value(key, recent_setting, list_bytes(kept.recent));
    // The key is closed whether the writes succeeded or not.
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? "" : failure("write", place, result);
}
