#include "check_report.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "net/network_name.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The signal a satellite needs for a fix to come quickly, as a rule of thumb.
const int good_signal_db_hz = 33;

struct system_name {
    gnss_system system;
    const char* name;
};
const system_name system_names[] = {
    {gnss_system::gps, "GPS"},       {gnss_system::sbas, "SBAS"}, {gnss_system::galileo, "Galileo"},
    {gnss_system::beidou, "BeiDou"}, {gnss_system::qzss, "QZSS"}, {gnss_system::glonass, "GLONASS"},
    {gnss_system::navic, "NavIC"},
};

struct quality_name {
    fix_quality quality;
    const char* name;
};
const quality_name quality_names[] = {
    {fix_quality::no_fix, "no fix"},       {fix_quality::gps, "GPS"},
    {fix_quality::dgps, "DGPS"},           {fix_quality::pps, "PPS"},
    {fix_quality::rtk_fixed, "RTK fixed"}, {fix_quality::rtk_float, "RTK float"},
    {fix_quality::estimated, "estimated"}, {fix_quality::manual, "manual"},
    {fix_quality::simulated, "simulated"},
};

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string seconds_of(clock_type::duration duration)
{
    return format("%.1f s", std::chrono::duration<double>(duration).count());
}

// "Label:" padded so that the values line up.
std::string line(const std::string& label, const std::string& value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%-15s", (label + ":").c_str());
    return text + value + "\n";
}

std::string receiver_lines(const gps_device& receiver)
{
    if (receiver.port_name.empty())
        return line("Receiver", "none found") + line("State", receiver.source_state);
    const bool talked = receiver.receiver.link().sentences > 0;
    std::string where = receiver.source_label.empty() ? receiver.port_name : receiver.source_label;
    if (receiver.source.port.empty())
        where += talked ? " (found by the search)" : " (the last port the search tried)";
    std::string text = line("Receiver", where) + line("State", receiver.source_state);
    if (is_network_source(receiver.port_name) || !talked)
        return text;
    const bool found = receiver.source.baud_rate == find_the_speed;
    return text + line("Speed", std::to_string(receiver.speed_found) + " baud" +
                                    (found ? " (found)" : " (as given)"));
}

// "3D, quality GPS": the type from GSA, the quality from GGA where sent.
std::string fix_name(const gnss_fix& fix)
{
    std::string name = fix.type == fix_type::three_d ? "3D"
                       : fix.type == fix_type::two_d ? "2D"
                                                     : "none";
    for (const quality_name& q : quality_names)
        if (fix.quality == q.quality)
            name += std::string(", quality ") + q.name;
    return name;
}

std::string dops_of(const gnss_fix& fix)
{
    const std::pair<const char*, std::optional<double>> dops[] = {
        {"HDOP", fix.hdop}, {"PDOP", fix.pdop}, {"VDOP", fix.vdop}};
    std::string text;
    for (const auto& dop : dops)
        if (dop.second)
            text += (text.empty() ? "" : "  ") + std::string(dop.first) + " " +
                    format("%.1f", *dop.second);
    return text.empty() ? "not sent" : text;
}

// The last RMC's position, whether its status says it is valid, and its
// time and date as sent.
std::string position_of(const rmc_fix& rmc)
{
    if (!rmc.received)
        return "no RMC sentence";
    const std::string when = "time " + rmc.time + ", date " + rmc.date;
    const std::string validity = rmc.active ? "valid (status A)" : "not valid (status V)";
    if (!rmc.latitude || !rmc.longitude)
        return "none, " + validity + ", " + when;
    return format("%.6f", *rmc.latitude) + " " + format("%.6f", *rmc.longitude) + ", " + validity +
           ", " + when;
}

std::string fix_lines(const receiver_status& status, clock_type::time_point now)
{
    const gnss_fix& fix = status.fix();
    std::string text = line("Fix", fix_name(fix));
    text += line("Position", position_of(status.last_rmc()));
    text += line("DOP", dops_of(fix));
    text += line("Altitude", fix.altitude ? format("%.1f m", *fix.altitude) : "not sent");
    const auto waited = status.time_to_first_fix(now);
    text += line("Time to fix", status.has_had_fix() ? seconds_of(*waited)
                                                     : "none yet, waited " + seconds_of(*waited));
    return text;
}

// The satellites GSA marked as used; where it marked none, GGA's count,
// which some receivers of several systems cap at 12.
std::string used_satellites(const receiver_status& status)
{
    const int marked = status.satellites_used();
    const std::optional<int> counted = status.fix().satellites_used;
    if (marked == 0 && counted.value_or(0) > 0)
        return std::to_string(*counted) + " used (as GGA counts them)";
    return std::to_string(marked) + " used";
}

std::string satellite_lines(const receiver_status& status)
{
    const std::vector<satellite>& table = status.satellites();
    std::string text =
        line("Satellites", std::to_string(table.size()) + " seen, " + used_satellites(status));
    if (table.empty())
        return text;
    text += "  system   seen used >=33  signals in dB-Hz by number (* used)\n";
    for (const system_name& system : system_names) {
        int seen = 0, used = 0, good = 0;
        std::string signals;
        for (const satellite& s : table) {
            if (s.system != system.system)
                continue;
            ++seen;
            used += s.used ? 1 : 0;
            good += s.signal && *s.signal >= good_signal_db_hz ? 1 : 0;
            signals += " " + std::to_string(s.svid) + ":" +
                       (s.signal ? std::to_string(*s.signal) : "-") + (s.used ? "*" : "");
        }
        if (seen == 0)
            continue;
        char counts[64];
        std::snprintf(counts, sizeof counts, "  %-8s %4d %4d %4d ", system.name, seen, used, good);
        text += counts + signals + "\n";
    }
    return text;
}

// "82 in 12 s, 6.8 a second": over the whole reading, a steadier figure
// than any one second's.
std::string sentence_rate(long sentences, std::chrono::seconds reading_time)
{
    const double per_second = static_cast<double>(sentences) / reading_time.count();
    return std::to_string(sentences) + " in " + std::to_string(reading_time.count()) + " s, " +
           format("%.1f", per_second) + " a second";
}

// The lines cut short are the port's count: the receiver's table never sees
// them.
std::string dropped_lines(const link_figures& figures, long cut)
{
    const long dropped = figures.dropped_checksum + cut + figures.dropped_not_nmea;
    return std::to_string(dropped) + " (" + std::to_string(figures.dropped_checksum) +
           " bad checksum, " + std::to_string(cut) + " cut, " +
           std::to_string(figures.dropped_not_nmea) + " not NMEA)";
}

std::string link_lines(const gps_device& receiver, std::chrono::seconds reading_time,
                       clock_type::time_point now)
{
    const receiver_status& status = receiver.receiver;
    const link_figures& figures = status.link();
    std::string talkers;
    for (const std::string& talker : figures.talkers)
        talkers += (talkers.empty() ? "" : " ") + talker;
    std::string text =
        line("Sentences", sentence_rate(figures.sentences, reading_time)) +
        line("Talkers", talkers.empty() ? "none" : talkers) +
        line("Dropped", dropped_lines(figures, static_cast<long>(receiver.lines_cut)));
    if (const auto age = status.since_last_sentence(now))
        text += line("Last sentence", seconds_of(*age) + " before the end");
    return text;
}

std::string verdict_line(check_verdict verdict)
{
    switch (verdict) {
    case has_fix:
        return line("Verdict", "the receiver has a fix");
    case nmea_without_fix:
        return line("Verdict", "NMEA arrives, but no fix");
    default:
        return line("Verdict", "no NMEA");
    }
}

}  // namespace

check_verdict verdict_of(const gps_device& receiver)
{
    const receiver_status& status = receiver.receiver;
    if (status.link().sentences == 0)
        return no_nmea;
    return status.last_rmc().active ? has_fix : nmea_without_fix;
}

std::string check_report(const gps_device& receiver, std::chrono::seconds reading_time,
                         clock_type::time_point now)
{
    std::string text = receiver_lines(receiver);
    if (receiver.receiver.link().sentences > 0)
        text += fix_lines(receiver.receiver, now) + satellite_lines(receiver.receiver);
    return text + link_lines(receiver, reading_time, now) + verdict_line(verdict_of(receiver));
}
