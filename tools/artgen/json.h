// A small JSON reader, enough for the coastline data: objects, arrays,
// numbers, strings, true, false and null.
#pragma once

#include <map>
#include <string>
#include <vector>

struct json_value {
    enum class value_kind { null, boolean, number, string, array, object };
    value_kind kind = value_kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<json_value> items;
    std::map<std::string, json_value> members;

    const json_value& operator[](const std::string& key) const;
    const json_value& operator[](std::size_t index) const;
};

// Throws std::runtime_error with the offset of the first malformed character.
json_value parse_json(const std::string& text);
