/*
 * Keeps a rolling window of the last received lines with their verdicts, and turns a raw line into
 * printable text. Both take_ methods end in keep, which drops the oldest entry once kept_lines are
 * held.
 */
#include "sentence_log.h"

#include <cstdio>
#include <utility>

void sentence_log::take_line(const std::string& line)
{
    // Leaving out empty verdicts keeps a silent port's reads from pushing real lines out of the
    // window.
    const line_verdict verdict = verdict_on(line);
    if (verdict != line_verdict::empty)
        keep({line, verdict});
}

void sentence_log::take_cut_line(const std::string& part)
{
    keep({part, line_verdict::cut});
}

void sentence_log::keep(logged_line line)
{
    // The front is the oldest entry, so erasing it keeps the vector oldest first, as lines()
    // promises.
    if (kept.size() == kept_lines)
        kept.erase(kept.begin());
    kept.push_back(std::move(line));
}

std::string escaped_line(const std::string& line)
{
    std::string::size_type end = line.size();
    // Only a trailing run of CR and LF is trimmed; a CR inside the line reaches the \r branch, so
    // "A\rB\r\n" shows as A\rB.
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n'))
        --end;
    std::string shown;
    for (std::string::size_type i = 0; i < end; ++i) {
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 32 && byte <= 126) {
            shown += static_cast<char>(byte);
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else {
            // Four characters and the terminator: byte 0x1B becomes \x1B, and %02X gives two
            // upper-case digits for every byte.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            shown += code;
        }
    }
    return shown;
}
