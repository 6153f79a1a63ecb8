// Captures of real receivers replayed through a pseudo-terminal: every whole
// $GPRMC sentence a receiver sent must come out decoded as it reads, and
// agree with an independent decoder's reports where the capture has them.
#include "gps.h"
#include "satellites.h"

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "sentences.h"

namespace {

// Single-system receivers, and multi-system ones that send their fix with
// other talkers than GP.
const std::string corpus_dir = FIXWATCH_CORPUS_DIR;
const char* const capture_folders[] = {"receivers", "receivers-gnss"};
const std::string end_marker = checked("GPRMC,235959.999,A,0000.000,N,00000.000,E,0,0,010100,,");

// "folder/name.log" for each capture.
std::vector<std::string> capture_names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir((corpus_dir + "/" + folder).c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
                names.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> capture_names()
{
    std::vector<std::string> names;
    for (const char* folder : capture_folders)
        for (const std::string& name : capture_names(folder))
            names.push_back(name);
    return names;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The capture without its '#' header lines, byte for byte otherwise.
std::string stream_of(const std::string& capture)
{
    std::string stream;
    std::istringstream lines(capture);
    std::string line;
    bool in_header = true;
    while (std::getline(lines, line)) {
        if (in_header && !line.empty() && line[0] == '#')
            continue;
        in_header = false;
        stream += line + "\n";
    }
    return stream;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

// An RMC sentence of any talker as sent whole: "$xxRMC,...*hh" with a
// matching checksum.
bool is_whole_rmc(const std::string& line)
{
    if (line.size() < 7 || line[0] != '$' || !std::isupper(static_cast<unsigned char>(line[1])) ||
        !std::isupper(static_cast<unsigned char>(line[2])) || line.compare(3, 4, "RMC,") != 0)
        return false;
    const std::string::size_type star = line.find('*');
    if (star == std::string::npos || star + 3 > line.size())
        return false;
    return std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) ==
           nmea_checksum(line.substr(1, star - 1));
}

struct tpv_report {
    double lat = NAN, lon = NAN, speed = NAN, track = NAN;
    std::string time;
};

double number_after(const std::string& json, const std::string& key)
{
    const std::string::size_type at = json.find("\"" + key + "\":");
    return at == std::string::npos ? NAN : std::atof(json.c_str() + at + key.size() + 3);
}

// For each whole RMC line in the reference file, the TPV report that
// follows it, if any.
std::map<std::string, tpv_report> reports_of(const std::string& reference)
{
    std::map<std::string, tpv_report> reports;
    std::istringstream lines(reference);
    std::string line, sentence;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 1, "$") == 0) {
            // Reports after a void fix carry what the reference kept from
            // earlier sentences, so only valid fixes are compared.
            sentence = is_whole_rmc(line) && split(line, ',')[2] == "A" ? line : "";
        } else if (!sentence.empty() && line.find("\"class\":\"TPV\"") != std::string::npos) {
            tpv_report report;
            report.lat = number_after(line, "lat");
            report.lon = number_after(line, "lon");
            report.speed = number_after(line, "speed");
            report.track = number_after(line, "track");
            const std::string::size_type at = line.find("\"time\":\"");
            if (at != std::string::npos)
                report.time = line.substr(at + 8, 19);
            reports.emplace(sentence, report);
            sentence.clear();
        }
    }
    return reports;
}

void expect_matches_sentence(const gps_device& gps, const std::string& sentence)
{
    const std::vector<std::string> fields = split(sentence.substr(0, sentence.find('*')), ',');
    ASSERT_GE(fields.size(), 10u) << sentence;
    EXPECT_EQ(gps.time_field, " " + fields[1]) << sentence;
    EXPECT_EQ(gps.lat_field, " " + fields[3]) << sentence;
    EXPECT_EQ(gps.lon_field, " " + fields[5]) << sentence;
    EXPECT_EQ(gps.speed_text, fields[7]) << sentence;
    EXPECT_EQ(gps.course_text, fields[8]) << sentence;
    EXPECT_EQ(gps.date_field, " " + fields[9]) << sentence;
    EXPECT_EQ(gps.fix_active, fields[2] == "A") << sentence;
    EXPECT_EQ(gps.north, fields[4] == "N") << sentence;
    EXPECT_EQ(gps.west, fields[6] != "E") << sentence;
}

int whole_minutes(double degrees)
{
    const double magnitude = std::fabs(degrees);
    return static_cast<int>(std::floor((magnitude - std::floor(magnitude)) * 60.0 + 1e-6));
}

void expect_matches_report(const gps_device& gps, const tpv_report& report,
                           const std::string& sentence)
{
    if (!std::isnan(report.lat)) {
        EXPECT_EQ(std::atoi(gps.lat_degrees.c_str()), static_cast<int>(std::fabs(report.lat)))
            << sentence;
        EXPECT_EQ(std::atoi(gps.lat_minutes.c_str()), whole_minutes(report.lat)) << sentence;
        EXPECT_EQ(gps.north, report.lat >= 0) << sentence;
    }
    if (!std::isnan(report.lon)) {
        EXPECT_EQ(std::atoi(gps.lon_degrees.c_str()), static_cast<int>(std::fabs(report.lon)))
            << sentence;
        EXPECT_EQ(std::atoi(gps.lon_minutes.c_str()), whole_minutes(report.lon)) << sentence;
        EXPECT_EQ(gps.west, report.lon < 0) << sentence;
    }
    if (!std::isnan(report.speed)) {
        EXPECT_NEAR(gps.speed_kn * 1852.0 / 3600.0, report.speed, 0.01) << sentence;
    }
    if (!std::isnan(report.track)) {
        EXPECT_NEAR(gps.course, report.track, 0.01) << sentence;
    }
    // The reference dates its reports by its own rules (other sentences, the
    // capture's date), so only the time of day is compared.
    if (report.time.size() == 19) {
        EXPECT_EQ(gps.hours + ":" + gps.minutes + ":" + gps.seconds, report.time.substr(11, 8))
            << sentence;
    }
}

// A fix as the dashboard has it: the time of day and the position.
struct fix_shown {
    double seconds_of_day;
    double lat;
    double lon;
};

double seconds_of_day(int hours, int minutes, double seconds)
{
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// " ddmm.mmmm" or " dddmm.mmmm" as signed degrees.
double degrees_of(const std::string& field, bool negative)
{
    const double value = std::atof(field.c_str());
    const double degrees = std::floor(value / 100) + std::fmod(value, 100) / 60;
    return negative ? -degrees : degrees;
}

fix_shown shown_by(const gps_device& gps)
{
    return {seconds_of_day(std::atoi(gps.hours.c_str()), std::atoi(gps.minutes.c_str()),
                           std::atof(gps.time_field.c_str() + 5)),
            degrees_of(gps.lat_field, !gps.north), degrees_of(gps.lon_field, gps.west)};
}

// Every fix the reference reports, with its time of day: a report with a
// position and a time, from any of the capture's sentences.
std::vector<fix_shown> reported_fixes(const std::string& reference)
{
    std::vector<fix_shown> fixes;
    std::istringstream lines(reference);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string::size_type at = line.find("\"time\":\"");
        if (line.find("\"class\":\"TPV\"") == std::string::npos || at == std::string::npos ||
            std::isnan(number_after(line, "lat")) || std::isnan(number_after(line, "lon")))
            continue;
        const std::string time = line.substr(at + 8 + 11);  // hh:mm:ss.sss
        fixes.push_back({seconds_of_day(std::atoi(time.c_str()), std::atoi(time.c_str() + 3),
                                        std::atof(time.c_str() + 6)),
                         number_after(line, "lat"), number_after(line, "lon")});
    }
    return fixes;
}

bool same_time(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

// The dashboard shows tenths of a minute; a report may round the position
// of another sentence of the same second a little differently.
bool same_place(const fix_shown& a, const fix_shown& b)
{
    return std::fabs(a.lat - b.lat) < 2e-4 && std::fabs(a.lon - b.lon) < 2e-4;
}

// Each reported fix that has an RMC sentence with a fix at its time must
// have been shown.
int expect_reported_fixes_shown(const std::vector<fix_shown>& reported,
                                const std::vector<fix_shown>& sent,
                                const std::vector<fix_shown>& shown)
{
    int checked = 0;
    for (const fix_shown& report : reported) {
        const auto at_its_time = [&](const fix_shown& f) {
            return same_time(f.seconds_of_day, report.seconds_of_day);
        };
        if (std::none_of(sent.begin(), sent.end(), at_its_time))
            continue;
        ++checked;
        EXPECT_TRUE(std::any_of(
            shown.begin(), shown.end(),
            [&](const fix_shown& f) { return at_its_time(f) && same_place(f, report); }))
            << "the fix reported at " << report.seconds_of_day << " s of the day (" << report.lat
            << ", " << report.lon << ") was not shown";
    }
    return checked;
}

class Capture : public ::testing::TestWithParam<std::string> {};

TEST_P(Capture, DecodesEveryWholeSentence)
{
    const std::string capture = read_file(corpus_dir + "/" + GetParam());
    const std::string stream = stream_of(capture);
    const std::string reference = read_file(corpus_dir + "/" + GetParam() + ".chk");
    const std::map<std::string, tpv_report> reports = reports_of(reference);

    std::vector<std::string> expected;
    for (std::string line : split(stream, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (is_whole_rmc(line))
            expected.push_back(line);
    }
    std::vector<fix_shown> sent;
    for (const std::string& line : expected) {
        gps_device alone("unused", "unused");
        alone.decode_line(line);
        alone.derive();
        if (alone.fix_active)
            sent.push_back(shown_by(alone));
    }
    std::vector<fix_shown> shown;

    pty_receiver receiver;
    receiver.feed(stream + end_marker + "\r\n");
    gps_device gps(receiver.path(), "unused");
    std::size_t next = 0;
    int checked_reports = 0;
    // Each update decodes the first sentence it meets; the end marker stops
    // the last one without a time-out.
    for (int update = 0; update < 100000; ++update) {
        gps.time_field = "not decoded";
        gps.gps_update();
        ASSERT_TRUE(gps.connected);
        if (gps.time_field == "not decoded")
            continue;
        if (gps.time_field == " 235959.999")
            break;
        if (gps.fix_active)
            shown.push_back(shown_by(gps));
        const std::string decoded = gps.time_field + gps.lat_field + gps.lon_field + gps.date_field;
        if (next < expected.size()) {
            const std::vector<std::string> fields = split(expected[next], ',');
            if (decoded == " " + fields[1] + " " + fields[3] + " " + fields[5] + " " + fields[9]) {
                expect_matches_sentence(gps, expected[next]);
                const auto report = reports.find(expected[next]);
                if (report != reports.end()) {
                    expect_matches_report(gps, report->second, expected[next]);
                    ++checked_reports;
                }
                ++next;
            }
        }
    }
    receiver.finish_feed();
    EXPECT_EQ(next, expected.size()) << "sentences decoded in order out of " << expected.size();
    RecordProperty("reports_checked", checked_reports);
    RecordProperty("reported_fixes_shown",
                   expect_reported_fixes_shown(reported_fixes(reference), sent, shown));
}

INSTANTIATE_TEST_SUITE_P(Receivers, Capture, ::testing::ValuesIn(capture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Without the folders the suite above would replay nothing and still pass.
TEST(CaptureFolder, HoldsReceiverCaptures)
{
    for (const char* folder : capture_folders)
        EXPECT_FALSE(capture_names(folder).empty())
            << "no receiver captures (*.log) in " << corpus_dir << "/" << folder;
}

}  // namespace

namespace {

// A sky report of the reference: its satellites as it lists them, and its
// DOPs. A number the report leaves out is NaN.
struct reported_satellite {
    int gnssid, svid;
    double el, az, ss;
    bool used;
};

struct sky_report {
    std::vector<reported_satellite> satellites;
    double hdop, pdop, vdop;
};

// The reference lists a satellite once per signal; the table keeps one row
// with the strongest signal.
void add_signal(std::vector<reported_satellite>& satellites, const reported_satellite& signal)
{
    const auto same = std::find_if(satellites.begin(), satellites.end(), [&](const reported_satellite& r) {
        return r.gnssid == signal.gnssid && r.svid == signal.svid;
    });
    if (same == satellites.end()) {
        satellites.push_back(signal);
        return;
    }
    if (!std::isnan(signal.ss) && !(signal.ss <= same->ss))
        same->ss = signal.ss;
    if (std::isnan(same->el))
        same->el = signal.el;
    if (std::isnan(same->az))
        same->az = signal.az;
    same->used |= signal.used;
}

sky_report sky_report_of(const std::string& json)
{
    // With the satellites' directions the reference works out DOPs of its
    // own (it then reports xdop, ydop, tdop and gdop too) in place of the
    // receiver's.
    const bool own_dops = json.find("\"xdop\"") != std::string::npos;
    sky_report report{{}, own_dops ? NAN : number_after(json, "hdop"),
                      own_dops ? NAN : number_after(json, "pdop"),
                      own_dops ? NAN : number_after(json, "vdop")};
    const std::string::size_type list = json.find("\"satellites\":[");
    if (list == std::string::npos)
        return report;
    for (std::string::size_type at = json.find('{', list); at != std::string::npos;
         at = json.find('{', at + 1)) {
        const std::string object = json.substr(at, json.find('}', at) - at + 1);
        add_signal(report.satellites,
                   {static_cast<int>(number_after(object, "gnssid")),
                    static_cast<int>(number_after(object, "svid")), number_after(object, "el"),
                    number_after(object, "az"), number_after(object, "ss"),
                    object.find("\"used\":true") != std::string::npos});
    }
    return report;
}

std::string text_of(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : "none";
}

std::string text_of(double value)
{
    return std::isnan(value) ? "none" : std::to_string(static_cast<int>(std::lround(value)));
}

bool same_value(const std::optional<int>& ours, double reported)
{
    return ours ? !std::isnan(reported) && std::fabs(*ours - reported) < 0.01
                : std::isnan(reported);
}

std::string name_of(int gnssid, int svid)
{
    return std::to_string(gnssid) + ":" + std::to_string(svid);
}

// Why the table differs from the report, or empty when they agree. The DOPs
// count where the receiver has sent them in GSA. The reference starts its
// sky afresh with the first GSV sentence after other sentences and reports
// it after each talker's cycle; a report with more GSV to come lists only
// the systems sent so far, where the table still holds the others' last
// cycle, so only the satellites it lists are compared.
std::string sky_difference(const receiver_status& status, const sky_report& report,
                           bool dops_from_gsa, bool more_gsv_to_come)
{
    const std::vector<satellite>& table = status.satellites();
    std::string differences;
    for (const reported_satellite& r : report.satellites) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const satellite& s) {
            return static_cast<int>(s.system) == r.gnssid && s.svid == r.svid;
        });
        const std::string name = name_of(r.gnssid, r.svid);
        if (row == table.end()) {
            differences += " missing " + name;
            continue;
        }
        if (!same_value(row->elevation, r.el))
            differences += " " + name + " el " + text_of(row->elevation) + "/" + text_of(r.el);
        if (!same_value(row->azimuth, r.az))
            differences += " " + name + " az " + text_of(row->azimuth) + "/" + text_of(r.az);
        if (!same_value(row->signal, r.ss))
            differences += " " + name + " ss " + text_of(row->signal) + "/" + text_of(r.ss);
        if (row->used != r.used)
            differences += " " + name + (row->used ? " used/unused" : " unused/used");
    }
    for (const satellite& s : more_gsv_to_come ? std::vector<satellite>() : table) {
        const int gnssid = static_cast<int>(s.system);
        if (std::none_of(report.satellites.begin(), report.satellites.end(),
                         [&](const reported_satellite& r) {
                             return r.gnssid == gnssid && r.svid == s.svid;
                         }))
            differences += " extra " + name_of(gnssid, s.svid);
    }
    if (dops_from_gsa) {
        const gnss_fix& fix = status.fix();
        const std::pair<const std::optional<double>*, double> dops[] = {
            {&fix.hdop, report.hdop}, {&fix.pdop, report.pdop}, {&fix.vdop, report.vdop}};
        for (const auto& dop : dops)
            if (!std::isnan(dop.second) &&
                (!*dop.first || std::fabs(**dop.first - dop.second) > 0.006))
                differences += " DOP " + (*dop.first ? std::to_string(**dop.first) : "none") +
                               "/" + std::to_string(dop.second);
    }
    return differences;
}

std::string without_carriage_return(std::string line)
{
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool has_gsa_dops(const std::string& line)
{
    return line.size() > 6 && line.compare(3, 4, "GSA,") == 0 &&
           line.find('.') != std::string::npos;
}

struct sky_agreement {
    int reports = 0;
    int agreeing = 0;
};

// Replays the capture line by line, the reference's reports between the
// lines it decoded: a report's state is the table after the line before
// it. Lines the reference dropped stand in the capture, not in the
// reference, and go to the table all the same.
sky_agreement replay_against_sky_reports(const std::string& capture_name)
{
    const std::vector<std::string> capture =
        split(stream_of(read_file(corpus_dir + "/" + capture_name)), '\n');
    const std::string reference = read_file(corpus_dir + "/" + capture_name + ".chk");
    receiver_status status;
    std::chrono::steady_clock::time_point clock;
    std::size_t next = 0;
    bool dops_from_gsa = false;
    sky_agreement agreement;
    // The last report, compared once the next line shows whether more GSV
    // sentences follow.
    std::optional<sky_report> waiting;
    const auto compare_waiting = [&](bool more_gsv_to_come) {
        if (!waiting)
            return;
        ++agreement.reports;
        const std::string difference =
            sky_difference(status, *waiting, dops_from_gsa, more_gsv_to_come);
        if (difference.empty())
            ++agreement.agreeing;
        else
            std::printf("%s report %d:%s\n", capture_name.c_str(), agreement.reports,
                        difference.c_str());
        waiting.reset();
    };
    std::istringstream lines(reference);
    std::string line;
    while (std::getline(lines, line)) {
        line = without_carriage_return(line);
        if (line.compare(0, 1, "{") != 0) {
            compare_waiting(line.size() > 6 && line.compare(3, 4, "GSV,") == 0);
            // The reference shows a line as the daemon took it: the
            // sentence, without what came before it on the line.
            std::size_t found = next;
            while (found < capture.size() &&
                   !ends_with(without_carriage_return(capture[found]), line))
                ++found;
            if (found == capture.size())
                continue;
            for (; next <= found; ++next) {
                clock += std::chrono::milliseconds(10);
                status.take_line(capture[next], clock);
                dops_from_gsa |= has_gsa_dops(without_carriage_return(capture[next]));
            }
            continue;
        }
        if (line.find("\"class\":\"SKY\"") == std::string::npos)
            continue;
        const sky_report report = sky_report_of(line);
        if (!report.satellites.empty()) {
            compare_waiting(false);
            waiting = report;
        }
    }
    compare_waiting(false);
    return agreement;
}

TEST(SkyReports, TableAgreesWithTheReferenceInNineteenOfTwentyReports)
{
    sky_agreement all;
    for (const std::string& name : capture_names()) {
        const sky_agreement agreement = replay_against_sky_reports(name);
        if (agreement.reports == 0)
            continue;
        std::printf("%s: %d of %d sky reports agree\n", name.c_str(), agreement.agreeing,
                    agreement.reports);
        all.reports += agreement.reports;
        all.agreeing += agreement.agreeing;
    }
    std::printf("all captures: %d of %d sky reports agree\n", all.agreeing, all.reports);
    RecordProperty("sky_reports", all.reports);
    RecordProperty("sky_reports_agreeing", all.agreeing);
    ASSERT_GT(all.reports, 0);
    EXPECT_GE(all.agreeing * 100, all.reports * 95);
}

}  // namespace
