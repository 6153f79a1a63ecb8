// Captures of real receivers replayed through a pseudo-terminal: every whole
// $GPRMC sentence a receiver sent must come out decoded as it reads, and
// agree with an independent decoder's reports where the capture has them.
#include "gps.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty_receiver.h"

namespace {

const std::string corpus_dir = FIXWATCH_CORPUS_DIR;
const char end_marker[] = "$GPRMC,235959.999,A,0000.000,N,00000.000,E,0,0,010100,,*00";

std::vector<std::string> capture_names()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(corpus_dir.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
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

// A sentence as sent whole: "$GPRMC,...*hh" with a matching checksum.
bool is_whole_rmc(const std::string& line)
{
    if (line.compare(0, 7, "$GPRMC,") != 0)
        return false;
    const std::string::size_type star = line.find('*');
    if (star == std::string::npos || star + 3 > line.size())
        return false;
    unsigned checksum = 0;
    for (std::string::size_type i = 1; i < star; ++i)
        checksum ^= static_cast<unsigned char>(line[i]);
    return std::strtoul(line.substr(star + 1, 2).c_str(), nullptr, 16) == checksum;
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

// For each whole $GPRMC line in the reference file, the TPV report that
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

class Capture : public ::testing::TestWithParam<std::string> {};

TEST_P(Capture, DecodesEveryWholeSentence)
{
    const std::string capture = read_file(corpus_dir + "/" + GetParam());
    const std::string stream = stream_of(capture);
    const std::map<std::string, tpv_report> reports =
        reports_of(read_file(corpus_dir + "/" + GetParam() + ".chk"));

    std::vector<std::string> expected;
    for (std::string line : split(stream, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (is_whole_rmc(line))
            expected.push_back(line);
    }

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
}

INSTANTIATE_TEST_SUITE_P(Receivers, Capture, ::testing::ValuesIn(capture_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Without the folder the suite above would replay nothing and still pass.
TEST(CaptureFolder, HoldsReceiverCaptures)
{
    EXPECT_FALSE(capture_names().empty()) << "no receiver captures (*.log) in " << corpus_dir;
}

}  // namespace
