// The receiver the user chose, remembered from one run to the next: the port,
// the speed and the network sources used lately. Plain values, loaded, changed
// and saved by the window's thread; where they are kept is the platform's
// (platform/settings_store.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct settings {
    std::string port;                 // empty: look for the receiver
    unsigned long baud = 0;           // 0: find the receiver's speed
    std::vector<std::string> recent;  // network sources, newest first
};

// Settings as read, with what was wrong with what they were read from.
struct loaded_settings {
    settings values;
    std::string problem;  // empty when nothing was; else said once, and the
                          // damaged parts are left out of `values`
};

// How many network sources are remembered.
const std::size_t recent_sources_kept = 5;

// The longest value taken; a path or a source name is far shorter.
const std::size_t longest_setting = 1024;

// Puts `source` at the head of the recent list, once, and forgets the oldest
// beyond recent_sources_kept.
void remember_source(settings& values, const std::string& source);

// Takes `value` as the setting named `key` ("port", "baud" or "recent"; a
// recent value joins the end of the list). The problem when it cannot, and
// then `values` is left as it was.
std::string apply_setting(settings& values, const std::string& key, const std::string& value);

// The settings in a text of "key=value" lines (UTF-8), as read from a file.
// Empty lines and lines that start with '#' are passed over; a damaged line
// is left out and named in the problem.
loaded_settings parse_settings(const std::string& text);

// `values` less what could not be read back once kept (a line feed in a port
// name, a speed the receiver cannot have).
settings storable_settings(const settings& values);

// The text that parse_settings reads back as storable_settings(values).
std::string settings_text(const settings& values);

// The problems found in one place, said as the first with a count of the
// others, since the user is told once.
class problem_list {
public:
    void add(const std::string& problem);
    std::string summary() const;

private:
    std::string first_;
    std::size_t count_ = 0;
};
