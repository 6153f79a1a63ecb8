// The receiver's state as the console check's JSON line.
#include "status_json.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sentences.h"

namespace {

using std::chrono::seconds;

const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);

receiver_status after(const std::vector<std::string>& lines, seconds apart = seconds(1))
{
    receiver_status status;
    auto at = start;
    for (const std::string& line : lines) {
        status.take_line(line + "\r", at);
        at += apart;
    }
    return status;
}

struct json_case {
    const char* name;
    std::vector<std::string> lines;
    std::string json;
};

const json_case json_cases[] = {
    {"nothing received",
     {},
     "{\"time\":null,\"status\":null,\"lat\":null,\"lon\":null,\"fix\":\"none\",\"used\":0,"
     "\"seen\":0,\"hdop\":null,\"pdop\":null,\"vdop\":null,\"alt\":null,\"ttff\":null,"
     "\"satellites\":[]}"},
    {"searching: satellites heard, no fix",
     {checked("GPGGA,235959.000,,,,,0,00,99.9,,M,,M,,"),
      checked("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9"),
      checked("GPGSV,1,1,02,04,,,18,05,,,"),
      checked("GPRMC,235959.000,V,,,,,,,311226,,,N")},
     "{\"time\":\"2026-12-31T23:59:59.000Z\",\"status\":\"invalid\",\"lat\":null,\"lon\":null,"
     "\"fix\":\"none\",\"used\":0,\"seen\":2,\"hdop\":99.9,\"pdop\":99.9,\"vdop\":99.9,"
     "\"alt\":null,\"ttff\":null,\"satellites\":[{\"gnssid\":0,\"svid\":4,\"el\":null,"
     "\"az\":null,\"ss\":18,\"used\":false},{\"gnssid\":0,\"svid\":5,\"el\":null,\"az\":null,"
     "\"ss\":null,\"used\":false}]}"},
    // The century is always 20, as the dashboard shows it.
    {"a 3D fix of two systems, south and west",
     {checked("GNRMC,081835,V,,,,,,,130998,,,N"),
      checked("GNGGA,081836.00,3751.650,S,14507.360,W,1,03,0.9,12.5,M,45.6,M,,"),
      checked("GNGSA,A,3,04,05,,,,,,,,,,,1.8,0.9,1.5,1"),
      checked("GNGSA,A,3,66,,,,,,,,,,,,1.8,0.9,1.5,2"),
      checked("GPGSV,1,1,02,04,62,284,44,05,41,061,42,1"),
      checked("GLGSV,1,1,01,66,40,075,48,1"),
      checked("GNRMC,081836.00,A,3751.650,S,14507.360,W,000.0,360.0,130998,011.3,E,A")},
     "{\"time\":\"2098-09-13T08:18:36.00Z\",\"status\":\"active\",\"lat\":-37.8608333,"
     "\"lon\":-145.1226667,\"fix\":\"3d\",\"used\":3,\"seen\":3,\"hdop\":0.9,\"pdop\":1.8,"
     "\"vdop\":1.5,\"alt\":12.5,\"ttff\":6.0,\"satellites\":[{\"gnssid\":0,\"svid\":4,\"el\":62,"
     "\"az\":284,\"ss\":44,\"used\":true},{\"gnssid\":0,\"svid\":5,\"el\":41,\"az\":61,"
     "\"ss\":42,\"used\":true},{\"gnssid\":6,\"svid\":2,\"el\":40,\"az\":75,\"ss\":48,"
     "\"used\":true}]}"},
    {"no GSV: the satellites used as GGA counts them",
     {checked("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), worked_example},
     "{\"time\":\"2094-03-23T12:35:19.000Z\",\"status\":\"active\",\"lat\":48.1173000,"
     "\"lon\":11.5166667,\"fix\":\"none\",\"used\":8,\"seen\":0,\"hdop\":0.9,\"pdop\":null,"
     "\"vdop\":null,\"alt\":545.4,\"ttff\":1.0,\"satellites\":[]}"},
    {"a damaged date gives no time",
     {checked("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,2303,003.1,W")},
     "{\"time\":null,\"status\":\"active\",\"lat\":48.1173000,\"lon\":11.5166667,"
     "\"fix\":\"none\",\"used\":0,\"seen\":0,\"hdop\":null,\"pdop\":null,\"vdop\":null,"
     "\"alt\":null,\"ttff\":0.0,\"satellites\":[]}"},
};

TEST(StatusJson, RendersTheFixAndTheTableWithNullForWhatWasNotSent)
{
    for (const json_case& c : json_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status_json(after(c.lines)), c.json);
    }
}

}  // namespace
