#include "status_json.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

std::string number(double value, const char* format = "%.10g")
{
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

template <typename Number> std::string number_or_null(const std::optional<Number>& value)
{
    return value ? number(*value) : "null";
}

std::string degrees_or_null(const std::optional<double>& value)
{
    return value ? number(*value, "%.7f") : "null";
}

bool all_digits(const std::string& text, std::string::size_type from, std::string::size_type count)
{
    if (text.size() < from + count)
        return false;
    for (std::string::size_type i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// ISO 8601 UTC from the RMC's ddmmyy and hhmmss[.sss], the century 20, or
// null when either is missing or malformed.
std::string time_of(const rmc_fix& rmc)
{
    if (!all_digits(rmc.date, 0, 6) || rmc.date.size() != 6 || !all_digits(rmc.time, 0, 6))
        return "null";
    std::string seconds = rmc.time.substr(4, 2);
    if (rmc.time.size() > 7 && rmc.time[6] == '.' && all_digits(rmc.time, 7, rmc.time.size() - 7))
        seconds += rmc.time.substr(6);
    return "\"20" + rmc.date.substr(4, 2) + "-" + rmc.date.substr(2, 2) + "-" +
           rmc.date.substr(0, 2) + "T" + rmc.time.substr(0, 2) + ":" + rmc.time.substr(2, 2) +
           ":" + seconds + "Z\"";
}

std::string status_of(const rmc_fix& rmc)
{
    if (!rmc.received)
        return "null";
    return rmc.active ? "\"active\"" : "\"invalid\"";
}

const char* fix_name(fix_type type)
{
    switch (type) {
    case fix_type::two_d:
        return "\"2d\"";
    case fix_type::three_d:
        return "\"3d\"";
    default:
        return "\"none\"";
    }
}

// The table's count where GSA marked satellites; else GGA's figure, which
// some receivers of several systems cap at 12.
int used_count(const receiver_status& status)
{
    const int marked = status.satellites_used();
    if (marked > 0)
        return marked;
    return status.fix().satellites_used.value_or(0);
}

std::string satellite_json(const satellite& s)
{
    return "{\"gnssid\":" + std::to_string(static_cast<int>(s.system)) +
           ",\"svid\":" + std::to_string(s.svid) + ",\"el\":" + number_or_null(s.elevation) +
           ",\"az\":" + number_or_null(s.azimuth) + ",\"ss\":" + number_or_null(s.signal) +
           ",\"used\":" + (s.used ? "true" : "false") + "}";
}

// Seconds from the first sentence to the first fix; null while waiting.
std::string ttff_of(const receiver_status& status)
{
    if (!status.has_had_fix())
        return "null";
    // Once there has been a fix, the time does not depend on the moment asked.
    const auto ttff = status.time_to_first_fix(std::chrono::steady_clock::time_point());
    return number(std::chrono::duration<double>(*ttff).count(), "%.1f");
}

}  // namespace

std::string status_json(const receiver_status& status)
{
    const rmc_fix& rmc = status.last_rmc();
    const gnss_fix& fix = status.fix();
    std::string satellites;
    for (const satellite& s : status.satellites())
        satellites += (satellites.empty() ? "" : ",") + satellite_json(s);
    return "{\"time\":" + time_of(rmc) + ",\"status\":" + status_of(rmc) +
           ",\"lat\":" + degrees_or_null(rmc.latitude) + ",\"lon\":" +
           degrees_or_null(rmc.longitude) + ",\"fix\":" + fix_name(fix.type) +
           ",\"used\":" + std::to_string(used_count(status)) +
           ",\"seen\":" + std::to_string(status.satellites().size()) +
           ",\"hdop\":" + number_or_null(fix.hdop) + ",\"pdop\":" + number_or_null(fix.pdop) +
           ",\"vdop\":" + number_or_null(fix.vdop) + ",\"alt\":" + number_or_null(fix.altitude) +
           ",\"ttff\":" + ttff_of(status) + ",\"satellites\":[" + satellites + "]}";
}
