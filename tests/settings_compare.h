// Settings compared and printed in test assertions.
#pragma once

#include <ostream>

#include "settings.h"

// Beside the settings, where the assertions look for them.
inline bool operator==(const settings& a, const settings& b)
{
    return a.port == b.port && a.baud == b.baud && a.recent == b.recent;
}

inline void PrintTo(const settings& values, std::ostream* out)
{
    *out << "port \"" << values.port << "\" baud " << values.baud << " recent {";
    for (const std::string& source : values.recent)
        *out << " \"" << source << "\"";
    *out << " }";
}
