#include "satellites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "gps.h"

namespace {

using clock_type = std::chrono::steady_clock;

bool is_printable(char byte)
{
    const unsigned char code = static_cast<unsigned char>(byte);
    return code >= 32 && code <= 126;
}

bool is_hex_digit(char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
           (byte >= 'a' && byte <= 'f');
}

// Some receivers end their lines with two carriage returns.
std::string without_line_end(const std::string& line)
{
    std::string::size_type end = line.size();
    while (end > 0 && line[end - 1] == '\r')
        --end;
    return line.substr(0, end);
}

// The fields of a whole sentence, its address first, without the '$' and the
// checksum.
std::vector<std::string> fields_of(const std::string& line)
{
    const std::string text = without_line_end(line);
    const std::string::size_type start = text.compare(0, 2, "$$") == 0 ? 2 : 1;
    const std::string::size_type star = text.find('*', start);
    const std::string body = text.substr(start, star == std::string::npos ? star : star - start);
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type comma = body.find(',', from);
        fields.push_back(body.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// A field of digits only, as a number; receivers leave fields empty for
// what they do not know.
std::optional<int> whole_number(const std::string& field)
{
    if (field.empty() || field.size() > 9 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::atoi(field.c_str());
}

std::optional<double> decimal_number(const std::string& field)
{
    if (field.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const std::string& field_at(const std::vector<std::string>& fields, std::size_t index)
{
    static const std::string none;
    return index < fields.size() ? fields[index] : none;
}

// The system a talker's satellites belong to; "GN" (several systems) and
// talkers that are no system have none, and then the number alone tells.
struct talker_system {
    const char* talker;
    gnss_system system;
};
const talker_system talker_systems[] = {
    {"GP", gnss_system::gps},     {"GL", gnss_system::glonass}, {"GA", gnss_system::galileo},
    {"GB", gnss_system::beidou},  {"BD", gnss_system::beidou},  {"GQ", gnss_system::qzss},
    {"QZ", gnss_system::qzss},    {"GI", gnss_system::navic},
};

std::optional<gnss_system> system_of_talker(const std::string& talker)
{
    for (const talker_system& t : talker_systems)
        if (talker == t.talker)
            return t.system;
    return std::nullopt;
}

// The NMEA 4.10 system id of GSA (and of one maker's GSV).
const gnss_system systems_by_id[] = {gnss_system::gps,    gnss_system::glonass,
                                     gnss_system::galileo, gnss_system::beidou,
                                     gnss_system::qzss,   gnss_system::navic};

std::optional<gnss_system> system_of_id(const std::string& field)
{
    const std::optional<int> id = whole_number(field);
    if (!id || *id < 1 || *id > static_cast<int>(std::size(systems_by_id)))
        return std::nullopt;
    return systems_by_id[*id - 1];
}

// The ranges of satellite numbers in NMEA sentences, and the system and
// number within the system each stands for. A range that names a talker
// system applies to that system's sentences only; the others to any.
struct number_range {
    std::optional<gnss_system> talker;
    int first, last;
    gnss_system system;
    int offset;  // subtracted to give the number within the system
};
const number_range number_ranges[] = {
    {gnss_system::galileo, 1, 36, gnss_system::galileo, 0},
    {gnss_system::galileo, 101, 136, gnss_system::galileo, 100},
    {gnss_system::beidou, 1, 63, gnss_system::beidou, 0},
    {gnss_system::qzss, 1, 10, gnss_system::qzss, 0},
    {gnss_system::navic, 1, 14, gnss_system::navic, 0},
    {gnss_system::glonass, 1, 32, gnss_system::glonass, 0},
    {std::nullopt, 1, 32, gnss_system::gps, 0},
    // SBAS in the NMEA range: PRN 120 to 151.
    {std::nullopt, 33, 64, gnss_system::sbas, -87},
    {std::nullopt, 65, 96, gnss_system::glonass, 64},
    {std::nullopt, 120, 158, gnss_system::sbas, 0},
    // QZSS from 193; BeiDou from 201 (an older convention, still sent).
    {std::nullopt, 193, 200, gnss_system::qzss, 192},
    {std::nullopt, 201, 263, gnss_system::beidou, 200},
    {std::nullopt, 301, 336, gnss_system::galileo, 300},
    {std::nullopt, 401, 463, gnss_system::beidou, 400},
};

struct satellite_id {
    gnss_system system;
    int svid;
};

std::optional<satellite_id> satellite_of(std::optional<gnss_system> talker, int number)
{
    for (const number_range& range : number_ranges) {
        if (number < range.first || number > range.last)
            continue;
        if (range.talker && range.talker != talker)
            continue;
        return satellite_id{range.system, number - range.offset};
    }
    return std::nullopt;
}

bool same_satellite(const satellite& a, const satellite& b)
{
    return a.system == b.system && a.svid == b.svid;
}

bool in_order(const satellite& a, const satellite& b)
{
    return std::make_tuple(static_cast<int>(a.system), a.svid) <
           std::make_tuple(static_cast<int>(b.system), b.svid);
}

// Each further signal of a satellite: the strongest, and where the first
// listing left elevation or azimuth empty, what the other one says.
void merge_signal(satellite& kept, const satellite& other)
{
    if (other.signal && (!kept.signal || *other.signal > *kept.signal))
        kept.signal = other.signal;
    if (!kept.elevation)
        kept.elevation = other.elevation;
    if (!kept.azimuth)
        kept.azimuth = other.azimuth;
}

// "ddmm.mmmm" and its hemisphere letter as signed degrees.
std::optional<double> degrees_of(const std::string& field, const std::string& hemisphere,
                                 char negative)
{
    const std::optional<double> value = decimal_number(field);
    if (!value || hemisphere.size() != 1)
        return std::nullopt;
    const double degrees = std::floor(*value / 100) + std::fmod(*value, 100) / 60;
    return hemisphere[0] == negative ? -degrees : degrees;
}

const std::chrono::seconds one_second(1);

}  // namespace

const char* drop_reason(line_verdict verdict)
{
    switch (verdict) {
    case line_verdict::checksum:
        return "checksum";
    case line_verdict::cut:
        return "cut";
    case line_verdict::not_nmea:
        return "not NMEA";
    default:
        return "";
    }
}

line_verdict verdict_on(const std::string& line)
{
    const std::string text = without_line_end(line);
    if (text.empty())
        return line_verdict::empty;
    if (is_valid_sentence(text))
        return line_verdict::sentence;
    const std::string::size_type star = text.rfind('*');
    const bool looks_like_sentence =
        text[0] == '$' && std::all_of(text.begin(), text.end(), is_printable) &&
        star != std::string::npos && star + 3 == text.size() && is_hex_digit(text[star + 1]) &&
        is_hex_digit(text[star + 2]);
    return looks_like_sentence ? line_verdict::checksum : line_verdict::not_nmea;
}

void receiver_status::take_line(const std::string& line, clock_type::time_point arrived)
{
    switch (verdict_on(line)) {
    case line_verdict::empty:
        return;
    case line_verdict::sentence:
        take_sentence(fields_of(line), arrived);
        return;
    case line_verdict::checksum:
        ++figures.dropped_checksum;
        break;
    default:
        ++figures.dropped_not_nmea;
        break;
    }
}

void receiver_status::count_cut_line()
{
    ++figures.dropped_cut;
}

void receiver_status::restart()
{
    *this = receiver_status();
}

void receiver_status::take_sentence(const std::vector<std::string>& fields,
                                    clock_type::time_point arrived)
{
    ++figures.sentences;
    count_second(arrived);
    if (!first_sentence)
        first_sentence = arrived;
    last_sentence = arrived;

    const std::string& address = fields[0];
    const std::string talker = address.substr(0, 2);
    const std::string type = address.substr(2);
    note_talker(talker);
    const bool gsa = type == "GSA";
    if (type == "GSV")
        take_gsv(fields);
    else if (gsa)
        take_gsa(fields);
    else if (type == "GGA")
        take_gga(fields);
    else if (type == "RMC")
        take_rmc(fields, arrived);
    last_was_gsa = gsa;
}

// Whole seconds from the first sentence on; a second with no sentence
// counts none.
void receiver_status::count_second(clock_type::time_point arrived)
{
    if (!last_sentence) {
        second_started = arrived;
        this_second = 1;
        return;
    }
    const auto seconds_on = (arrived - second_started) / one_second;
    if (seconds_on > 0) {
        last_second = seconds_on == 1 ? this_second : 0;
        this_second = 0;
        second_started += seconds_on * one_second;
    }
    ++this_second;
}

int receiver_status::sentences_per_second(clock_type::time_point now) const
{
    if (!last_sentence)
        return 0;
    const auto seconds_on = (now - second_started) / one_second;
    return seconds_on == 0 ? last_second : seconds_on == 1 ? this_second : 0;
}

std::optional<clock_type::duration>
receiver_status::since_last_sentence(clock_type::time_point now) const
{
    if (!last_sentence)
        return std::nullopt;
    return now - *last_sentence;
}

std::optional<clock_type::duration>
receiver_status::time_to_first_fix(clock_type::time_point now) const
{
    if (!first_sentence)
        return std::nullopt;
    return (first_fix ? *first_fix : now) - *first_sentence;
}

// Proprietary sentences ('P' and a maker's code) name no talker.
void receiver_status::note_talker(const std::string& talker)
{
    if (talker.empty() || talker[0] == 'P')
        return;
    std::vector<std::string>& talkers = figures.talkers;
    const auto at = std::lower_bound(talkers.begin(), talkers.end(), talker);
    if (at == talkers.end() || *at != talker)
        talkers.insert(at, talker);
}

// GSV: sentences in the cycle, this sentence's number, satellites in view,
// then four fields per satellite (number, elevation, azimuth, signal); NMEA
// 4.10 adds the signal id, and one maker's own version also the system id.
// A cycle replaces its talker's satellites of that signal only once it is
// complete, so a sentence lost on the way leaves the last whole cycle shown.
void receiver_status::take_gsv(const std::vector<std::string>& fields)
{
    const std::optional<int> sentences = whole_number(field_at(fields, 1));
    const std::optional<int> number = whole_number(field_at(fields, 2));
    // A cycle has at most two digits' worth of sentences, which bounds what
    // a cycle under way holds.
    if (!sentences || !number || *number < 1 || *number > *sentences || *sentences > 99 ||
        fields.size() < 4)
        return;
    const std::size_t satellite_fields = fields.size() - 4;
    const std::size_t trailing = satellite_fields % 4;
    const std::string talker = fields[0].substr(0, 2);
    std::optional<gnss_system> system = system_of_talker(talker);
    std::string key = talker;
    if (trailing == 2) {
        system = system_of_id(fields.back());
        if (!system)
            return;
        key += "/" + fields.back();
    }
    // Only a signal id of one hex digit names a group, so that damaged
    // fields cannot make groups without end.
    const std::string signal_field = trailing >= 1 ? fields[fields.size() - trailing] : "";
    const std::string signal =
        signal_field.size() == 1 && is_hex_digit(signal_field[0]) ? signal_field : "";

    // Some receivers put the signal id on the last sentence of a cycle
    // only: the first sentence's names the cycle.
    auto cycle = std::find_if(cycles.begin(), cycles.end(),
                              [&](const gsv_cycle& c) { return c.key == key; });
    if (*number == 1) {
        if (cycle == cycles.end())
            cycle = cycles.insert(cycles.end(), gsv_cycle{key, 0, 0, "", {}});
        *cycle = gsv_cycle{key, *sentences, 1, signal, {}};
    } else if (cycle == cycles.end() || cycle->sentences != *sentences ||
               cycle->next != *number) {
        if (cycle != cycles.end())
            cycles.erase(cycle);
        return;
    }

    for (std::size_t at = 4; at + 4 <= fields.size() - trailing; at += 4) {
        const std::optional<int> prn = whole_number(fields[at]);
        const std::optional<satellite_id> id = prn ? satellite_of(system, *prn) : std::nullopt;
        if (!id)
            continue;
        // A place in the sky needs both angles.
        std::optional<int> elevation = whole_number(fields[at + 1]);
        std::optional<int> azimuth = whole_number(fields[at + 2]);
        if (!elevation || !azimuth)
            elevation = azimuth = std::nullopt;
        cycle->rows.push_back(satellite{id->system, id->svid, elevation, azimuth,
                                        whole_number(fields[at + 3]), false});
    }
    ++cycle->next;
    if (*number < *sentences)
        return;

    const std::string group_key = key + "/" + cycle->signal;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const sky_group& g) { return g.key == group_key; });
    if (group == groups.end())
        group = groups.insert(groups.end(), sky_group{group_key, {}});
    group->rows = std::move(cycle->rows);
    cycles.erase(cycle);
    rebuild_table();
}

// GSA: mode, fix type, the satellites used (twelve fields, more from some
// receivers), PDOP, HDOP, VDOP and, from NMEA 4.10 on, the system id. A
// receiver of several systems sends one GSA per system in a row; together
// they name the satellites used.
void receiver_status::take_gsa(const std::vector<std::string>& fields)
{
    if (fields.size() < 6)
        return;
    const std::string talker = fields[0].substr(0, 2);
    std::size_t dops = fields.size() - 3;
    std::optional<gnss_system> system = system_of_talker(talker);
    // A system id is a single digit; a DOP has its decimal point.
    if (fields.size() >= 19 && fields.back().size() == 1) {
        dops = fields.size() - 4;
        system = system_of_id(fields.back());
    }
    std::vector<used_satellite> named;
    for (std::size_t at = 3; at < dops; ++at) {
        const std::optional<int> prn = whole_number(fields[at]);
        const std::optional<satellite_id> id = prn ? satellite_of(system, *prn) : std::nullopt;
        if (id)
            named.push_back({id->system, id->svid});
    }
    // A burst ends with another sentence, or with a GSA for a talker and
    // system it already has: the next second's. A GSA that names neither
    // (no system id, no satellite) is part of the burst under way.
    const std::optional<gnss_system> first_system =
        system ? system : named.empty() ? std::nullopt : std::optional<gnss_system>(named[0].system);
    const std::string burst_key =
        first_system ? talker + "/" + std::to_string(static_cast<int>(*first_system)) : "";
    const bool repeated = !burst_key.empty() && std::find(gsa_burst.begin(), gsa_burst.end(),
                                                          burst_key) != gsa_burst.end();
    const bool burst_starts = !last_was_gsa || repeated;
    if (burst_starts) {
        used.clear();
        gsa_burst.clear();
        current_fix.type = fix_type::none;
    }
    if (!burst_key.empty())
        gsa_burst.push_back(burst_key);
    used.insert(used.end(), named.begin(), named.end());
    const std::optional<int> type = whole_number(fields[2]);
    if (type == 2 && current_fix.type == fix_type::none)
        current_fix.type = fix_type::two_d;
    if (type == 3)
        current_fix.type = fix_type::three_d;
    const std::optional<double> pdop = decimal_number(fields[dops]);
    const std::optional<double> hdop = decimal_number(fields[dops + 1]);
    const std::optional<double> vdop = decimal_number(fields[dops + 2]);
    if (pdop || hdop || vdop || burst_starts) {
        current_fix.pdop = pdop;
        current_fix.hdop = hdop;
        current_fix.vdop = vdop;
    }
    rebuild_table();
}

// GGA: time, position, quality, satellites used, HDOP, altitude and its
// unit, geoid separation and its unit, age and station of corrections.
void receiver_status::take_gga(const std::vector<std::string>& fields)
{
    const std::optional<int> quality = whole_number(field_at(fields, 6));
    current_fix.quality =
        quality && *quality <= static_cast<int>(fix_quality::simulated)
            ? std::optional<fix_quality>(static_cast<fix_quality>(*quality))
            : std::nullopt;
    current_fix.satellites_used = whole_number(field_at(fields, 7));
    if (const std::optional<double> hdop = decimal_number(field_at(fields, 8)))
        current_fix.hdop = hdop;
    current_fix.altitude = decimal_number(field_at(fields, 9));
}

// RMC: time, status, latitude and its hemisphere, longitude and its
// hemisphere, speed, course, date, ...
void receiver_status::take_rmc(const std::vector<std::string>& fields,
                               clock_type::time_point arrived)
{
    rmc.received = true;
    rmc.time = field_at(fields, 1);
    rmc.active = field_at(fields, 2) == "A";
    rmc.latitude = degrees_of(field_at(fields, 3), field_at(fields, 4), 'S');
    rmc.longitude = degrees_of(field_at(fields, 5), field_at(fields, 6), 'W');
    rmc.date = field_at(fields, 9);
    if (rmc.active && !first_fix)
        first_fix = arrived;
}

int receiver_status::satellites_used() const
{
    return static_cast<int>(
        std::count_if(table.begin(), table.end(), [](const satellite& s) { return s.used; }));
}

// One row per satellite over all groups (a satellite of several signals is
// in several), with its used flag from the last GSA.
void receiver_status::rebuild_table()
{
    table.clear();
    for (const sky_group& group : groups) {
        for (const satellite& row : group.rows) {
            const auto kept = std::find_if(table.begin(), table.end(), [&](const satellite& s) {
                return same_satellite(s, row);
            });
            if (kept == table.end())
                table.push_back(row);
            else
                merge_signal(*kept, row);
        }
    }
    // Some receivers keep naming the satellites of their last solution in
    // GSA after losing them: one with no signal (or 0 dB-Hz) is not used.
    for (satellite& row : table)
        row.used = row.signal.value_or(0) > 0 && std::any_of(used.begin(), used.end(), [&](const used_satellite& u) {
            return u.system == row.system && u.svid == row.svid;
        });
    std::sort(table.begin(), table.end(), in_order);
}
