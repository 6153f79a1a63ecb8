#include "gps.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty_receiver.h"
#include "sentences.h"

namespace {


// A receiver on a pseudo-terminal and the device that polls it.
struct receiver_fixture : ::testing::Test {
    pty_receiver receiver;
    gps_device gps{receiver.path(), "\\\\.\\COM6"};

    gps_device& after(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            receiver.send_line(line);
        gps.gps_update();
        return gps;
    }
};

using GpsDevice = receiver_fixture;

struct fix_texts {
    std::string hours, minutes, seconds, fraction, status;
    std::string lat_degrees, lat_minutes, lat_tenths, ns;
    std::string lon_degrees, lon_minutes, lon_tenths, ew;
    std::string day, month, year;
    std::string speed, course, variation;
};

fix_texts texts_of(const gps_device& gps)
{
    return {gps.hours,         gps.minutes,    gps.seconds,      gps.second_fraction,
            gps.status,        gps.lat_degrees, gps.lat_minutes, gps.lat_tenths,
            gps.ns_hemisphere, gps.lon_degrees, gps.lon_minutes, gps.lon_tenths,
            gps.ew_hemisphere, gps.day,        gps.month,        gps.year,
            gps.speed_text,    gps.course_text, gps.variation_field};
}

void expect_same(const fix_texts& actual, const fix_texts& expected)
{
    EXPECT_EQ(actual.hours, expected.hours);
    EXPECT_EQ(actual.minutes, expected.minutes);
    EXPECT_EQ(actual.seconds, expected.seconds);
    EXPECT_EQ(actual.fraction, expected.fraction);
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(actual.lat_degrees, expected.lat_degrees);
    EXPECT_EQ(actual.lat_minutes, expected.lat_minutes);
    EXPECT_EQ(actual.lat_tenths, expected.lat_tenths);
    EXPECT_EQ(actual.ns, expected.ns);
    EXPECT_EQ(actual.lon_degrees, expected.lon_degrees);
    EXPECT_EQ(actual.lon_minutes, expected.lon_minutes);
    EXPECT_EQ(actual.lon_tenths, expected.lon_tenths);
    EXPECT_EQ(actual.ew, expected.ew);
    EXPECT_EQ(actual.day, expected.day);
    EXPECT_EQ(actual.month, expected.month);
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.speed, expected.speed);
    EXPECT_EQ(actual.course, expected.course);
    EXPECT_EQ(actual.variation, expected.variation);
}

TEST_F(GpsDevice, DecodesTheWorkedExample)
{
    after({worked_example});
    EXPECT_TRUE(gps.connected);
    EXPECT_TRUE(gps.fix_active);
    expect_same(texts_of(gps),
                {"12", "35", "19", "000", "active", "48", "07", "0", "Northern Hemisphere", "011",
                 "31", "0", "Eastern Hemisphere", "23", "03", "2094", "022.4", "084.4", " 003.1"});
    EXPECT_TRUE(gps.north);
    EXPECT_FALSE(gps.west);
    EXPECT_FLOAT_EQ(gps.speed_kn, 22.4f);
    EXPECT_FLOAT_EQ(gps.course, 84.4f);
    EXPECT_EQ(gps.kn_text, "22.40");
    EXPECT_EQ(gps.kph_text, "41.48");
    EXPECT_EQ(gps.mph_text, "25.80");
    EXPECT_STREQ(gps.kph_buf, "41.48");
    EXPECT_EQ(gps.time_field, " 123519.000");
    EXPECT_EQ(gps.lat_field, " 4807.038");
    EXPECT_EQ(gps.lon_field, " 01131.000");
    EXPECT_EQ(gps.date_field, " 230394");
    EXPECT_EQ(gps.port, nullptr);
}

TEST_F(GpsDevice, DecodesSouthernWesternSentence)
{
    after({south_west});
    expect_same(texts_of(gps),
                {"08", "18", "36", "000", "active", "37", "51", "6", "Southern Hemisphere", "145",
                 "07", "3", "Western Hemisphere", "13", "09", "2098", "000.0", "360.0", " 011.3"});
    EXPECT_FALSE(gps.north);
    EXPECT_TRUE(gps.west);
    EXPECT_EQ(gps.kn_text, "0.00");
    EXPECT_FLOAT_EQ(gps.course, 360.0f);
}

TEST_F(GpsDevice, UnexpectedLettersCountAsInvalidSouthAndWest)
{
    after({"$GPRMC,010203,V,1234.567,n,01234.567,e,1,2,010100,,*00"});
    EXPECT_EQ(gps.status, "invalid");
    EXPECT_FALSE(gps.fix_active);
    EXPECT_EQ(gps.ns_hemisphere, "Southern Hemisphere");
    EXPECT_EQ(gps.ew_hemisphere, "Western Hemisphere");
    EXPECT_EQ(gps.lat_degrees, "12");
    EXPECT_EQ(gps.hours, "01");
}

// Lines that must not be taken for a $GPRMC sentence; the decoded fields keep
// the last sentence's texts.
TEST_F(GpsDevice, IgnoresLinesWithoutAGprmcToken)
{
    after({south_west});
    const fix_texts before = texts_of(gps);
    for (const std::string line : {
             "$GNRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74",
             "0123456789GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,,",
             "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
         }) {
        after({line, south_west});
        expect_same(texts_of(gps), before);
    }
}

TEST_F(GpsDevice, FindsTheAddressUpToPositionNine)
{
    after({"012345678GPRMC,123519.000,A,4807.038,N,01131.000,E,1,2,230394,,"});
    EXPECT_EQ(gps.hours, "12");
    EXPECT_EQ(gps.lat_degrees, "48");
}

TEST_F(GpsDevice, FindsASentenceGluedToAnother)
{
    after({"$GPGGA,081836,3751.65,S,14507.36,W,1,05,1.5,280.2,M,-34.0,M,,*75\r" +
           std::string(worked_example)});
    EXPECT_EQ(gps.hours, "12");
    EXPECT_EQ(gps.lon_degrees, "011");
    EXPECT_EQ(gps.kn_text, "22.40");
}

TEST_F(GpsDevice, IgnoresFieldsAfterTheTenth)
{
    after({"$GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A,X,Y*00"});
    EXPECT_EQ(gps.variation_field, " 003.1");
    EXPECT_EQ(gps.year, "2094");
}

TEST_F(GpsDevice, ShortAndEmptyFieldsGiveShortOrEmptyPieces)
{
    after({"$GPRMC,,V,,,,,,,,,N*53"});
    expect_same(texts_of(gps), {"", "", "", "", "invalid", "", "", "", "Southern Hemisphere", "",
                                "", "", "Western Hemisphere", "", "", "20", "", "", " "});
    EXPECT_EQ(gps.time_field, " ");
    EXPECT_EQ(gps.kn_text, "0.00");

    after({"$GPRMC,1235,A,48,N"});
    EXPECT_EQ(gps.hours, "12");
    EXPECT_EQ(gps.minutes, "35");
    EXPECT_EQ(gps.seconds, "");
    EXPECT_EQ(gps.second_fraction, "");
    EXPECT_EQ(gps.lat_degrees, "48");
    EXPECT_EQ(gps.lat_minutes, "");
    EXPECT_EQ(gps.ns_hemisphere, "Northern Hemisphere");
    EXPECT_EQ(gps.lon_field, "");
    EXPECT_EQ(gps.ew_hemisphere, "Western Hemisphere");
    EXPECT_EQ(gps.speed_text, "");
    EXPECT_EQ(gps.year, "20");

    after({"$GPRMC,123519,A,4807.038,N,01131.000,E,1.0,2.0,230394,,"});
    EXPECT_EQ(gps.seconds, "19");
    EXPECT_EQ(gps.second_fraction, "");
}

TEST_F(GpsDevice, CleansControlAndHighBytes)
{
    after({std::string("$GPRMC,12\x01" "519.000,A,4807.038,N,01131.000,E,\xb2" "2.4,084.4,230394,,")});
    EXPECT_EQ(gps.time_field, " 12 519.000");
    EXPECT_EQ(gps.speed_text, " 2.4");
    EXPECT_EQ(gps.kn_text, "2.40");
}

struct speed_case {
    const char* field;
    const char* kn;
    const char* kph;
    const char* mph;
};

TEST_F(GpsDevice, DerivesSpeedTexts)
{
    const speed_case cases[] = {
        {"5.5", "5.50", "10.19", "6.34"},
        {"100", "100.00", "185.20", "115.20"},
        {"022.4", "22.40", "41.48", "25.80"},
        {"", "0.00", "0.00", "0.00"},
        {"abc", "0.00", "0.00", "0.00"},
    };
    for (const speed_case& c : cases) {
        after({"$GPRMC,123519.000,A,4807.038,N,01131.000,E," + std::string(c.field) +
               ",084.4,230394,,"});
        EXPECT_EQ(gps.kn_text, c.kn) << c.field;
        EXPECT_EQ(gps.kph_text, c.kph) << c.field;
        EXPECT_EQ(gps.mph_text, c.mph) << c.field;
        EXPECT_STREQ(gps.mph_buf, c.mph) << c.field;
    }
}

TEST_F(GpsDevice, HugeSpeedKeepsTheWholeTextAndBoundsTheBuffers)
{
    after({"$GPRMC,123519.000,A,4807.038,N,01131.000,E,1e30,084.4,230394,,"});
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<float>(1e30));
    EXPECT_EQ(gps.kn_text, expected);
    EXPECT_GT(gps.kn_text.size(), 19u);
    EXPECT_EQ(std::string(gps.kn_buf), gps.kn_text.substr(0, 19));
    EXPECT_EQ(std::string(gps.kph_buf).size(), 19u);
}

TEST_F(GpsDevice, StopsAfterFiftyLinesWithoutASentence)
{
    after({worked_example});
    const fix_texts before = texts_of(gps);
    std::vector<std::string> lines(50, "$GPGSA,A,3,10,28,09,13,,,,,,,,,03.4,01.7,03.0*00");
    lines.push_back(south_west);
    after(lines);
    EXPECT_TRUE(gps.connected);
    expect_same(texts_of(gps), before);
    EXPECT_EQ(receiver.pending(), static_cast<int>(std::string(south_west).size()) + 2);
    gps.gps_update();
    EXPECT_EQ(gps.hours, "08");
}

TEST_F(GpsDevice, ReadsNoFurtherThanTheDecodedSentence)
{
    after({south_west, worked_example});
    EXPECT_EQ(gps.hours, "08");
    gps.gps_update();
    EXPECT_EQ(gps.hours, "12");
}

TEST(GpsDeviceWithoutReceiver, FirstCallWithAMissingPortGivesZeros)
{
    gps_device gps("/dev/fixwatch-no-such-port", "\\\\.\\COM6");
    gps.gps_update();
    EXPECT_FALSE(gps.connected);
    EXPECT_EQ(gps.kn_text, "0.00");
    EXPECT_EQ(gps.kph_text, "0.00");
    EXPECT_EQ(gps.mph_text, "0.00");
    EXPECT_EQ(gps.course, 0.0f);
    EXPECT_FALSE(gps.north);
    EXPECT_FALSE(gps.west);
    expect_same(texts_of(gps), {});
    EXPECT_EQ(gps.port_name, "/dev/fixwatch-no-such-port");
    EXPECT_EQ(gps.second_port_name, "\\\\.\\COM6");
    EXPECT_EQ(gps.port, nullptr);
}

TEST_F(GpsDevice, LostPortKeepsTheTextsAndRederives)
{
    after({worked_example});
    const fix_texts before = texts_of(gps);
    gps.port_name = "/dev/fixwatch-no-such-port";
    gps.speed_text = "10";
    gps.gps_update();
    EXPECT_FALSE(gps.connected);
    EXPECT_EQ(gps.hours, before.hours);
    EXPECT_EQ(gps.kn_text, "10.00");
    EXPECT_TRUE(gps.north);
}

TEST_F(GpsDevice, SilentPortReturnsAfterFiftyTimeOuts)
{
    after({worked_example});
    const fix_texts before = texts_of(gps);
    const auto start = std::chrono::steady_clock::now();
    gps.gps_update();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(gps.connected);
    expect_same(texts_of(gps), before);
}

TEST_F(GpsDevice, HungUpReceiverEndsTheUpdateAtOnce)
{
    after({worked_example});
    receiver.hang_up();
    const auto start = std::chrono::steady_clock::now();
    gps.gps_update();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(gps.hours, "12");
}

}  // namespace
