#include "status_line.h"

#include <cstdio>

namespace {

const char separator[] = " \xC2\xB7 ";  // a middle dot between blanks

// Receivers talk at least once a second; a source that has said nothing for
// this long has gone silent rather than slow.
constexpr std::chrono::seconds silence_shown_after{5};

std::string fix_words(const receiver_status& status, bool fix_active)
{
    switch (status.fix().type) {
    case fix_type::three_d:
        return "3D fix";
    case fix_type::two_d:
        return "2D fix";
    default:
        return fix_active ? "fix" : "no fix";
    }
}

// "11 of 24 satellites" with a fix, "3 seen, 0 used" without one.
std::string satellite_words(const receiver_status& status, bool has_fix)
{
    const std::size_t seen = status.satellites().size();
    const int used = status.satellites_used();
    if (seen == 0)
        return "";
    if (has_fix)
        return std::to_string(used) + " of " + std::to_string(seen) + " satellites";
    return std::to_string(seen) + " seen, " + std::to_string(used) + " used";
}

std::string minutes_and_seconds(std::chrono::steady_clock::duration waited)
{
    const long seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(waited).count());
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

std::string status_text(const gps_device& fix, std::chrono::steady_clock::time_point now)
{
    if (fix.source_label.empty())
        return fix.source_state.empty() ? "looking for the receiver" : fix.source_state;
    std::string text = fix.source_label;
    if (!fix.connected)
        return text + separator + fix.source_state;
    if (fix.source_label.find("://") == std::string::npos)
        text += separator + std::to_string(fix.line_speed) + " baud";
    const receiver_status& status = fix.receiver;
    if (!status.last_rmc().received && status.satellites().empty())
        return text + separator + "no sentence yet";
    const auto silent_for = status.since_last_sentence(now);
    if (silent_for && *silent_for >= silence_shown_after) {
        using std::chrono::seconds;
        const auto silent_seconds = std::chrono::duration_cast<seconds>(*silent_for).count();
        return text + separator + "no data for " + std::to_string(silent_seconds) + " s";
    }
    const bool has_fix = fix.fix_active;
    text += separator + fix_words(status, has_fix);
    const std::string satellites = satellite_words(status, has_fix);
    if (!satellites.empty())
        text += separator + satellites;
    if (has_fix && status.fix().hdop) {
        char hdop[32];
        std::snprintf(hdop, sizeof hdop, "HDOP %.1f", *status.fix().hdop);
        text += std::string(separator) + hdop;
    }
    if (!has_fix && !status.has_had_fix())
        if (const auto waited = status.time_to_first_fix(now))
            text += std::string(separator) + "waiting " + minutes_and_seconds(*waited);
    return text;
}
