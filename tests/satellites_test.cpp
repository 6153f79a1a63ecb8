// The satellite table, the fix and the link's figures, sentence by sentence.
#include "satellites.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sentences.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using time_point = std::chrono::steady_clock::time_point;

const time_point start = time_point() + std::chrono::hours(1);

// The lines one after the other, 10 ms apart from `start` on, each with its
// carriage return as the port returns it.
receiver_status after(const std::vector<std::string>& lines)
{
    receiver_status status;
    time_point at = start;
    for (const std::string& line : lines) {
        status.take_line(line + "\r", at);
        at += milliseconds(10);
    }
    return status;
}

// "gnssid:svid el/az ss used" for each row, in the table's order; "-" for
// what is empty.
std::string text_of(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : "-";
}

std::vector<std::string> rows_of(const receiver_status& status)
{
    std::vector<std::string> rows;
    for (const satellite& s : status.satellites())
        rows.push_back(std::to_string(static_cast<int>(s.system)) + ":" + std::to_string(s.svid) +
                       " " + text_of(s.elevation) + "/" + text_of(s.azimuth) + " " +
                       text_of(s.signal) + (s.used ? " used" : ""));
    return rows;
}

// A sentence whose checksum is one off.
std::string damaged(const std::string& body)
{
    std::string sentence = checked(body);
    sentence.back() = sentence.back() == '0' ? '1' : '0';
    return sentence;
}

struct table_case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
};

const table_case table_cases[] = {
    {"one sentence",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42")},
     {"0:4 62/284 44", "0:5 41/61 42"}},
    {"two sentences",
     {checked("GPGSV,2,1,05,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45"),
      checked("GPGSV,2,2,05,17,08,202,31")},
     {"0:4 62/284 44", "0:5 41/61 42", "0:9 17/318 38", "0:12 55/143 45", "0:17 8/202 31"}},
    {"four sentences",
     {checked("GPGSV,4,1,13,01,10,010,21,02,10,020,22,03,10,030,23,04,10,040,24"),
      checked("GPGSV,4,2,13,05,10,050,25,06,10,060,26,07,10,070,27,08,10,080,28"),
      checked("GPGSV,4,3,13,09,10,090,29,10,10,100,30,11,10,110,31,12,10,120,32"),
      checked("GPGSV,4,4,13,13,10,130,33")},
     {"0:1 10/10 21", "0:2 10/20 22", "0:3 10/30 23", "0:4 10/40 24", "0:5 10/50 25",
      "0:6 10/60 26", "0:7 10/70 27", "0:8 10/80 28", "0:9 10/90 29", "0:10 10/100 30",
      "0:11 10/110 31", "0:12 10/120 32", "0:13 10/130 33"}},
    {"a cycle not yet complete shows nothing",
     {checked("GPGSV,3,1,09,01,10,010,21,02,10,020,22,03,10,030,23,04,10,040,24"),
      checked("GPGSV,3,2,09,05,10,050,25,06,10,060,26,07,10,070,27,08,10,080,28")},
     {}},
    {"several talkers, numbers mapped to each system",
     {checked("GPGSV,1,1,03,07,45,100,40,44,30,200,38,193,20,300,35"),
      checked("GLGSV,1,1,02,65,50,010,41,88,05,020,"),
      checked("GAGSV,1,1,01,36,60,030,44"),
      checked("GBGSV,1,1,02,201,10,040,30,263,11,041,31"),
      checked("BDGSV,1,1,01,14,12,042,32"),
      checked("GQGSV,1,1,01,03,13,043,33"),
      checked("GIGSV,1,1,01,05,14,044,34")},
     {"0:7 45/100 40", "1:131 30/200 38", "2:36 60/30 44", "3:1 10/40 30", "3:14 12/42 32",
      "3:63 11/41 31", "5:1 20/300 35", "5:3 13/43 33", "6:1 50/10 41", "6:24 5/20 -",
      "7:5 14/44 34"}},
    {"GN talker and the extended numbers",
     {checked("GNGSV,1,1,04,120,30,100,40,302,31,101,41,405,32,102,42,70,33,103,43")},
     {"1:120 30/100 40", "2:2 31/101 41", "3:5 32/102 42", "6:6 33/103 43"}},
    {"a cycle cut by a bad checksum keeps the last whole one",
     {checked("GPGSV,2,1,05,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45"),
      checked("GPGSV,2,2,05,17,08,202,31"),
      checked("GPGSV,2,1,05,04,63,285,45,05,42,062,43,09,18,319,39,12,56,144,46"),
      damaged("GPGSV,2,2,05,17,09,203,32")},
     {"0:4 62/284 44", "0:5 41/61 42", "0:9 17/318 38", "0:12 55/143 45", "0:17 8/202 31"}},
    {"a cycle that lost its first sentence is not taken",
     {damaged("GPGSV,2,1,05,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45"),
      checked("GPGSV,2,2,05,17,08,202,31")},
     {}},
    {"a satellite leaves the view with the next whole cycle",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42"),
      checked("GLGSV,1,1,01,65,50,010,41"),
      checked("GPGSV,1,1,01,05,40,062,41")},
     {"0:5 40/62 41", "6:1 50/10 41"}},
    {"no satellite in view empties the talker's rows",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42"), checked("GPGSV,1,1,00")},
     {}},
    {"NMEA 4.10 signal ids: one row per satellite, its strongest signal",
     {checked("GPGSV,1,1,02,04,62,284,30,05,41,061,42,1"),
      checked("GPGSV,1,1,02,04,62,284,47,05,41,061,,8"),
      checked("GAGSV,1,1,01,11,20,100,33,7"),
      checked("GAGSV,1,1,01,11,20,100,29,1")},
     {"0:4 62/284 47", "0:5 41/61 42", "2:11 20/100 33"}},
    {"a signal id on the cycle's last sentence only",
     {checked("GPGSV,2,1,05,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45"),
      checked("GPGSV,2,2,05,04,,,46,8")},
     {"0:4 62/284 46", "0:5 41/61 42", "0:9 17/318 38", "0:12 55/143 45"}},
    {"a system id after the signal id",
     {checked("PQGSV,1,1,02,02,20,116,30,19,36,213,,0,4")},
     {"3:2 20/116 30", "3:19 36/213 -"}},
    {"an unknown system id is passed over",
     {checked("PQGSV,1,1,01,02,20,116,30,0,9")},
     {}},
    {"a damaged signal id names no group of its own",
     {checked("GPGSV,1,1,01,04,62,284,44,1"), checked("GPGSV,1,1,01,04,62,284,30,XY"),
      checked("GPGSV,1,1,01,05,41,061,42,ZZ")},
     {"0:4 62/284 44", "0:5 41/61 42"}},
    {"empty fields and an elevation without azimuth",
     {checked("GPGSV,1,1,04,04,,,44,05,41,,42,09,,,,,,,")},
     {"0:4 -/- 44", "0:5 -/- 42", "0:9 -/- -"}},
    {"GSA marks the satellites used; one with no signal is not",
     {checked("GPGSV,1,1,03,04,62,284,44,05,41,061,42,09,17,318,"),
      checked("GPGSA,A,3,04,09,,,,,,,,,,,1.8,0.9,1.5")},
     {"0:4 62/284 44 used", "0:5 41/61 42", "0:9 17/318 -"}},
    {"GSA of several systems in a row, NMEA 4.10 system ids",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42"),
      checked("GLGSV,1,1,02,65,50,010,41,66,40,020,40"),
      checked("GAGSV,1,1,01,11,20,100,33,7"),
      checked("GNGSA,A,3,04,,,,,,,,,,,,1.8,0.9,1.5,1"),
      checked("GNGSA,A,3,66,,,,,,,,,,,,1.8,0.9,1.5,2"),
      checked("GNGSA,A,3,11,,,,,,,,,,,,1.8,0.9,1.5,3")},
     {"0:4 62/284 44 used", "0:5 41/61 42", "2:11 20/100 33 used", "6:1 50/10 41",
      "6:2 40/20 40 used"}},
    {"a new GSA burst replaces the satellites used",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42"),
      checked("GPGSA,A,3,04,05,,,,,,,,,,,1.8,0.9,1.5"),
      checked("GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
      checked("GPGSA,A,3,05,,,,,,,,,,,,1.8,0.9,1.5")},
     {"0:4 62/284 44", "0:5 41/61 42 used"}},
    {"the same system's GSA again starts the next burst",
     {checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42"),
      checked("GNGSA,A,3,04,,,,,,,,,,,,1.8,0.9,1.5"),
      checked("GNGSA,A,3,,,,,,,,,,,,,1.8,0.9,1.5"),
      checked("GNGSA,A,3,05,,,,,,,,,,,,1.8,0.9,1.5")},
     {"0:4 62/284 44", "0:5 41/61 42 used"}},
    {"GSA with more than twelve satellites",
     {checked("GPGSV,4,1,14,01,10,010,21,02,10,020,22,03,10,030,23,04,10,040,24"),
      checked("GPGSV,4,2,14,05,10,050,25,06,10,060,26,07,10,070,27,08,10,080,28"),
      checked("GPGSV,4,3,14,09,10,090,29,10,10,100,30,11,10,110,31,12,10,120,32"),
      checked("GPGSV,4,4,14,13,10,130,33,14,10,140,34"),
      checked("GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,13,14,1.1,0.6,0.9")},
     {"0:1 10/10 21 used", "0:2 10/20 22 used", "0:3 10/30 23 used", "0:4 10/40 24 used",
      "0:5 10/50 25 used", "0:6 10/60 26 used", "0:7 10/70 27 used", "0:8 10/80 28 used",
      "0:9 10/90 29 used", "0:10 10/100 30 used", "0:11 10/110 31 used",
      "0:12 10/120 32 used", "0:13 10/130 33 used", "0:14 10/140 34 used"}},
};

TEST(SatelliteTable, HoldsWhatTheLastWholeCyclesSaid)
{
    for (const table_case& c : table_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows_of(after(c.lines)), c.rows);
    }
}

TEST(SatelliteTable, CopiesAreIndependentOfTheOriginal)
{
    receiver_status status = after({checked("GPGSV,1,1,01,04,62,284,44")});
    const receiver_status copy = status;
    status.take_line(checked("GPGSV,1,1,00"), start + seconds(1));
    EXPECT_TRUE(status.satellites().empty());
    EXPECT_EQ(rows_of(copy), (std::vector<std::string>{"0:4 62/284 44"}));
}

struct fix_case {
    const char* name;
    std::vector<std::string> lines;
    fix_type type;
    std::optional<fix_quality> quality;
    std::optional<int> used;
    std::optional<double> hdop, pdop, vdop, altitude;
};

const fix_case fix_cases[] = {
    {"nothing yet", {}, fix_type::none, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
     std::nullopt, std::nullopt},
    {"a receiver still searching",
     {checked("GPGGA,123519.000,,,,,0,00,99.9,,M,,M,,"),
      checked("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9")},
     fix_type::none, fix_quality::no_fix, 0, 99.9, 99.9, 99.9, std::nullopt},
    {"a 3D fix",
     {checked("GPGGA,123519.000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
      checked("GPGSA,A,3,04,05,09,12,17,20,24,28,,,,,1.8,0.9,1.5")},
     fix_type::three_d, fix_quality::gps, 8, 0.9, 1.8, 1.5, 545.4},
    {"a 2D fix with DGPS",
     {checked("GPGGA,123519.000,4807.038,N,01131.000,E,2,04,1.2,,M,,M,3,0117"),
      checked("GPGSA,A,2,04,05,09,12,,,,,,,,,2.1,1.2,")},
     fix_type::two_d, fix_quality::dgps, 4, 1.2, 2.1, std::nullopt, std::nullopt},
    {"RTK fixed", {checked("GNGGA,123519.00,4807.038,N,01131.000,E,4,12,0.6,500.1,M,46.9,M,1.0,0001")},
     fix_type::none, fix_quality::rtk_fixed, 12, 0.6, std::nullopt, std::nullopt, 500.1},
    {"RTK float", {checked("GNGGA,123519.00,4807.038,N,01131.000,E,5,12,0.6,500.1,M,46.9,M,1.0,0001")},
     fix_type::none, fix_quality::rtk_float, 12, 0.6, std::nullopt, std::nullopt, 500.1},
    {"estimated (dead reckoning)",
     {checked("GPGGA,123519.000,4807.038,N,01131.000,E,6,00,,545.4,M,46.9,M,,")}, fix_type::none,
     fix_quality::estimated, 0, std::nullopt, std::nullopt, std::nullopt, 545.4},
    {"the best fix type of a GSA burst",
     {checked("GNGSA,A,1,,,,,,,,,,,,,1.8,0.9,1.5,2"),
      checked("GNGSA,A,3,04,05,09,12,,,,,,,,,1.8,0.9,1.5,1")},
     fix_type::three_d, std::nullopt, std::nullopt, 0.9, 1.8, 1.5, std::nullopt},
};

TEST(ReceiverFix, TakesTypeFromGsaAndQualityFromGga)
{
    for (const fix_case& c : fix_cases) {
        SCOPED_TRACE(c.name);
        const gnss_fix fix = after(c.lines).fix();
        EXPECT_EQ(fix.type, c.type);
        EXPECT_EQ(fix.quality, c.quality);
        EXPECT_EQ(fix.satellites_used, c.used);
        EXPECT_EQ(fix.hdop, c.hdop);
        EXPECT_EQ(fix.pdop, c.pdop);
        EXPECT_EQ(fix.vdop, c.vdop);
        EXPECT_EQ(fix.altitude, c.altitude);
    }
}

TEST(ReceiverFix, KeepsTheLastRecommendedMinimumSentence)
{
    const rmc_fix rmc = after({south_west}).last_rmc();
    EXPECT_EQ(rmc.time, "081836.000");
    EXPECT_EQ(rmc.date, "130998");
    EXPECT_TRUE(rmc.active);
    EXPECT_NEAR(*rmc.latitude, -(37 + 51.650 / 60), 1e-9);
    EXPECT_NEAR(*rmc.longitude, -(145 + 7.360 / 60), 1e-9);
    const rmc_fix searching =
        after({checked("GNRMC,053229.438,V,,,,,,,020315,,,N")}).last_rmc();
    EXPECT_FALSE(searching.active);
    EXPECT_FALSE(searching.latitude);
    EXPECT_FALSE(searching.longitude);
}

const std::string void_rmc = checked("GPRMC,123519.000,V,,,,,,,230394,,");

TEST(TimeToFirstFix, CountsFromTheFirstSentenceToTheFirstValidRmc)
{
    receiver_status status;
    EXPECT_FALSE(status.time_to_first_fix(start));
    status.take_line("garbage", start);
    EXPECT_FALSE(status.time_to_first_fix(start + seconds(1)));
    status.take_line(void_rmc, start + seconds(2));
    EXPECT_EQ(status.time_to_first_fix(start + seconds(5)), seconds(3));
    EXPECT_EQ(status.time_to_first_fix(start + seconds(9)), seconds(7));
    EXPECT_FALSE(status.has_had_fix());
    status.take_line(worked_example, start + seconds(32));
    EXPECT_TRUE(status.has_had_fix());
    EXPECT_EQ(status.time_to_first_fix(start + seconds(40)), seconds(30));
    status.take_line(void_rmc, start + seconds(41));
    status.take_line(worked_example, start + seconds(42));
    EXPECT_EQ(status.time_to_first_fix(start + seconds(50)), seconds(30));
}

TEST(TimeToFirstFix, StartsAgainWithANewSource)
{
    receiver_status status;
    status.take_line(worked_example, start);
    status.restart();
    EXPECT_FALSE(status.time_to_first_fix(start + seconds(1)));
    EXPECT_FALSE(status.has_had_fix());
    status.take_line(void_rmc, start + seconds(10));
    EXPECT_EQ(status.time_to_first_fix(start + seconds(12)), seconds(2));
}

TEST(LinkFigures, CountsSentencesAndDroppedLinesByReason)
{
    receiver_status status;
    const std::pair<std::string, line_verdict> lines[] = {
        {worked_example + "\r", line_verdict::sentence},
        {checked("GLGSV,1,1,00"), line_verdict::sentence},
        {checked("GAGSV,1,1,00"), line_verdict::sentence},
        {checked("PGRME,15.0,M,45.0,M,25.0,M"), line_verdict::sentence},
        {damaged("GPGGA,123519.000,,,,,0,00,99.9,,M,,M,,"), line_verdict::checksum},
        {std::string("\x00\xff$GPG\x01", 6), line_verdict::not_nmea},
        {"GGA,123519.000,,,,,0,00*5E\r", line_verdict::not_nmea},
        {"", line_verdict::empty},
        {"\r", line_verdict::empty},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(verdict_on(line.first), line.second) << line.first;
        status.take_line(line.first, start);
    }
    status.count_cut_line();
    const link_figures& figures = status.link();
    EXPECT_EQ(figures.sentences, 4);
    EXPECT_EQ(figures.dropped_checksum, 1);
    EXPECT_EQ(figures.dropped_not_nmea, 2);
    EXPECT_EQ(figures.dropped_cut, 1);
    EXPECT_EQ(figures.talkers, (std::vector<std::string>{"GA", "GL", "GP"}));
    EXPECT_STREQ(drop_reason(line_verdict::checksum), "checksum");
    EXPECT_STREQ(drop_reason(line_verdict::cut), "cut");
    EXPECT_STREQ(drop_reason(line_verdict::not_nmea), "not NMEA");
}

TEST(LinkFigures, GivesTheSentencesOfTheLastWholeSecondAndTheAgeOfTheLast)
{
    receiver_status status;
    EXPECT_EQ(status.sentences_per_second(start), 0);
    EXPECT_FALSE(status.since_last_sentence(start));
    for (int i = 0; i < 5; ++i)
        status.take_line(worked_example, start + milliseconds(100 * i));
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(900)), 0);
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(1500)), 5);
    for (int i = 0; i < 3; ++i)
        status.take_line(worked_example, start + milliseconds(1100 + 100 * i));
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(1500)), 5);
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(2500)), 3);
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(3500)), 0);
    EXPECT_EQ(status.since_last_sentence(start + milliseconds(3500)), milliseconds(2200));
    status.take_line(worked_example, start + milliseconds(7000));
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(7500)), 0);
    EXPECT_EQ(status.sentences_per_second(start + milliseconds(8500)), 1);
}

}  // namespace
