// The last lines received, each with what became of it: the raw console that
// the Sentences page shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "satellites.h"

struct logged_line {
    std::string text;  // as received, the line end included
    line_verdict verdict;
};

// Written one line at a time by the thread that reads the source, like the
// receiver's status beside it; other threads get copies, which are cheap:
// twenty short strings.
class sentence_log {
public:
    static constexpr std::size_t kept_lines = 20;

    // A line as the port returns it. A silent port's empty line is no line
    // received and is not kept.
    void take_line(const std::string& line);
    // The part of a line that the port cut short.
    void take_cut_line(const std::string& part);

    // Oldest first, at most kept_lines of them.
    const std::vector<logged_line>& lines() const { return kept; }

private:
    void keep(logged_line line);

    std::vector<logged_line> kept;
};

// A received line as text to show: without its line end, and every byte
// that is not printable ASCII escaped ("\r", "\t", "\x1B"), so that it can
// neither vanish nor move what follows it. A backslash is doubled, so that
// what is shown reads back to the bytes received.
std::string escaped_line(const std::string& line);
