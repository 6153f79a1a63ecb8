// A small JSON reader, enough for the coastline data: objects, arrays,
// numbers, strings, true, false and null.
#pragma once

#include <map>
#include <string>
#include <vector>

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const;
};

// Throws std::runtime_error with the offset of the first malformed character.
JsonValue parse_json(const std::string& text);
