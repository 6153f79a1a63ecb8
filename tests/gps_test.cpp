#include "gps.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "line_splitter.h"
#include "pty_receiver.h"
#include "sentences.h"

namespace {

using g = gps_device;

// Every text the receiver keeps, by name, so that a failure names the field.
struct text_field {
    const char* name;
    std::string g::*member;
};

const text_field every_text[] = {
    {"time_field", &g::time_field},
    {"hours", &g::hours},
    {"minutes", &g::minutes},
    {"seconds", &g::seconds},
    {"second_fraction", &g::second_fraction},
    {"status", &g::status},
    {"lat_field", &g::lat_field},
    {"lat_degrees", &g::lat_degrees},
    {"lat_minutes", &g::lat_minutes},
    {"lat_tenths", &g::lat_tenths},
    {"ns_hemisphere", &g::ns_hemisphere},
    {"lon_field", &g::lon_field},
    {"lon_degrees", &g::lon_degrees},
    {"lon_minutes", &g::lon_minutes},
    {"lon_tenths", &g::lon_tenths},
    {"ew_hemisphere", &g::ew_hemisphere},
    {"speed_text", &g::speed_text},
    {"course_text", &g::course_text},
    {"date_field", &g::date_field},
    {"day", &g::day},
    {"month", &g::month},
    {"year", &g::year},
    {"variation_field", &g::variation_field},
    {"kn_text", &g::kn_text},
    {"kph_text", &g::kph_text},
    {"mph_text", &g::mph_text},
};

const char* name_of(std::string g::*member)
{
    for (const text_field& field : every_text)
        if (field.member == member)
            return field.name;
    return "?";
}

std::vector<std::string> texts_of(const gps_device& gps)
{
    std::vector<std::string> texts;
    for (const text_field& field : every_text)
        texts.push_back(gps.*field.member);
    return texts;
}

void expect_texts(const gps_device& gps, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < std::size(every_text); ++i)
        EXPECT_EQ(gps.*every_text[i].member, expected[i]) << every_text[i].name;
}

// ---------------------------------------------------------------------------
// Decoding: received lines through decode_line, in order, then derive.

struct expected_text {
    std::string g::*member;
    std::string value;
};

struct expected_flag {
    bool g::*member;
    bool value;
};

struct expected_number {
    float g::*member;
    float value;
};

struct decoding_case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<expected_text> texts;
    std::vector<expected_flag> flags;
    std::vector<expected_number> numbers;
};

// A case reads as its name in test listings, not as its bytes.
void PrintTo(const decoding_case& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<expected_text> worked_example_texts = {
    {&g::hours, "12"},
    {&g::minutes, "35"},
    {&g::seconds, "19"},
    {&g::second_fraction, "000"},
    {&g::status, "active"},
    {&g::lat_degrees, "48"},
    {&g::lat_minutes, "07"},
    {&g::lat_tenths, "0"},
    {&g::ns_hemisphere, "Northern Hemisphere"},
    {&g::lon_degrees, "011"},
    {&g::lon_minutes, "31"},
    {&g::lon_tenths, "0"},
    {&g::ew_hemisphere, "Eastern Hemisphere"},
    {&g::day, "23"},
    {&g::month, "03"},
    {&g::year, "2094"},
    {&g::speed_text, "022.4"},
    {&g::course_text, "084.4"},
    {&g::variation_field, " 003.1"},
    {&g::time_field, " 123519.000"},
    {&g::lat_field, " 4807.038"},
    {&g::lon_field, " 01131.000"},
    {&g::date_field, " 230394"},
    {&g::kn_text, "22.40"},
    {&g::kph_text, "41.48"},
    {&g::mph_text, "25.80"},
};

const std::vector<expected_text> south_west_texts = {
    {&g::hours, "08"},
    {&g::minutes, "18"},
    {&g::seconds, "36"},
    {&g::second_fraction, "000"},
    {&g::status, "active"},
    {&g::lat_degrees, "37"},
    {&g::lat_minutes, "51"},
    {&g::lat_tenths, "6"},
    {&g::ns_hemisphere, "Southern Hemisphere"},
    {&g::lon_degrees, "145"},
    {&g::lon_minutes, "07"},
    {&g::lon_tenths, "3"},
    {&g::ew_hemisphere, "Western Hemisphere"},
    {&g::day, "13"},
    {&g::month, "09"},
    {&g::year, "2098"},
    {&g::speed_text, "000.0"},
    {&g::course_text, "360.0"},
    {&g::variation_field, " 011.3"},
    {&g::kn_text, "0.00"},
};

std::string rmc_with_speed(const std::string& speed)
{
    return "$GPRMC,123519.000,A,4807.038,N,01131.000,E," + speed + ",084.4,230394,,";
}

// The three speed texts derived from a speed field.
decoding_case speed_case(const char* name, const std::string& field, const std::string& kn,
                         const std::string& kph, const std::string& mph)
{
    return {name,
            {rmc_with_speed(field)},
            {{&g::kn_text, kn}, {&g::kph_text, kph}, {&g::mph_text, mph}},
            {},
            {}};
}

const decoding_case decoding_cases[] = {
    {"worked_example",
     {worked_example},
     worked_example_texts,
     {{&g::fix_active, true}, {&g::north, true}, {&g::west, false}},
     {{&g::speed_kn, 22.4f}, {&g::course, 84.4f}}},
    {"southern_western",
     {south_west},
     south_west_texts,
     {{&g::north, false}, {&g::west, true}},
     {{&g::course, 360.0f}}},
    {"unexpected_letters_count_as_invalid_south_and_west",
     {checked("GPRMC,010203,V,1234.567,n,01234.567,e,1,2,010100,,")},
     {{&g::status, "invalid"},
      {&g::ns_hemisphere, "Southern Hemisphere"},
      {&g::ew_hemisphere, "Western Hemisphere"},
      {&g::lat_degrees, "12"},
      {&g::hours, "01"}},
     {{&g::fix_active, false}},
     {}},
    // Lines that must not be taken for an RMC sentence leave the last
    // sentence's texts.
    {"address_without_dollar_at_position_ten",
     {south_west, "0123456789GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"},
     south_west_texts,
     {},
     {}},
    {"other_sentence",
     {south_west, checked("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
     south_west_texts,
     {},
     {}},
    {"address_up_to_position_nine",
     {"012345678GPRMC,123519.000,A,4807.038,N,01131.000,E,1,2,230394,,"},
     {{&g::hours, "12"}, {&g::lat_degrees, "48"}},
     {},
     {}},
    {"sentence_glued_to_another",
     {checked("GPGGA,081836,3751.65,S,14507.36,W,1,05,1.5,280.2,M,-34.0,M,,") + "\r" +
      worked_example},
     {{&g::hours, "12"}, {&g::lon_degrees, "011"}, {&g::kn_text, "22.40"}},
     {},
     {}},
    {"fields_after_the_tenth_ignored",
     {checked("GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A,X,Y")},
     {{&g::variation_field, " 003.1"}, {&g::year, "2094"}},
     {},
     {}},
    {"empty_fields_give_empty_pieces",
     {checked("GPRMC,,V,,,,,,,,,N")},
     {{&g::hours, ""},
      {&g::minutes, ""},
      {&g::seconds, ""},
      {&g::second_fraction, ""},
      {&g::status, "invalid"},
      {&g::lat_degrees, ""},
      {&g::lat_minutes, ""},
      {&g::lat_tenths, ""},
      {&g::ns_hemisphere, "Southern Hemisphere"},
      {&g::lon_degrees, ""},
      {&g::lon_minutes, ""},
      {&g::lon_tenths, ""},
      {&g::ew_hemisphere, "Western Hemisphere"},
      {&g::day, ""},
      {&g::month, ""},
      {&g::year, "20"},
      {&g::speed_text, ""},
      {&g::course_text, ""},
      {&g::variation_field, " "},
      {&g::time_field, " "},
      {&g::kn_text, "0.00"}},
     {},
     {}},
    // The short sentence replaces every field of the one before.
    {"short_sentence_gives_short_pieces",
     {worked_example, "$GPRMC,1235,A,48,N"},
     {{&g::hours, "12"},
      {&g::minutes, "35"},
      {&g::seconds, ""},
      {&g::second_fraction, ""},
      {&g::lat_degrees, "48"},
      {&g::lat_minutes, ""},
      {&g::ns_hemisphere, "Northern Hemisphere"},
      {&g::lon_field, ""},
      {&g::ew_hemisphere, "Western Hemisphere"},
      {&g::speed_text, ""},
      {&g::year, "20"}},
     {},
     {}},
    {"time_without_fraction",
     {"$GPRMC,123519,A,4807.038,N,01131.000,E,1.0,2.0,230394,,"},
     {{&g::seconds, "19"}, {&g::second_fraction, ""}},
     {},
     {}},
    {"control_and_high_bytes_cleaned",
     {std::string("$GPRMC,12\x01"
                  "519.000,A,4807.038,N,01131.000,E,\xb2"
                  "2.4,084.4,230394,,")},
     {{&g::time_field, " 12 519.000"}, {&g::speed_text, " 2.4"}, {&g::kn_text, "2.40"}},
     {},
     {}},
    speed_case("speed_5_5", "5.5", "5.50", "10.19", "6.34"),
    speed_case("speed_100", "100", "100.00", "185.20", "115.20"),
    speed_case("speed_022_4", "022.4", "22.40", "41.48", "25.80"),
    speed_case("speed_empty", "", "0.00", "0.00", "0.00"),
    speed_case("speed_not_a_number", "abc", "0.00", "0.00", "0.00"),
};

// The fixed-size speed buffers hold the start of their texts.
void expect_buffers_match_texts(const gps_device& gps)
{
    EXPECT_EQ(std::string(gps.kn_buf), gps.kn_text.substr(0, 19));
    EXPECT_EQ(std::string(gps.kph_buf), gps.kph_text.substr(0, 19));
    EXPECT_EQ(std::string(gps.mph_buf), gps.mph_text.substr(0, 19));
}

class Decoding : public testing::TestWithParam<decoding_case> {};

TEST_P(Decoding, GivesTheNamedFields)
{
    const decoding_case& c = GetParam();
    gps_device gps("unused", "unused");
    for (const std::string& line : c.lines)
        gps.decode_line(line);
    gps.derive();
    for (const expected_text& e : c.texts)
        EXPECT_EQ(gps.*e.member, e.value) << name_of(e.member);
    for (const expected_flag& e : c.flags)
        EXPECT_EQ(gps.*e.member, e.value);
    for (const expected_number& e : c.numbers)
        EXPECT_FLOAT_EQ(gps.*e.member, e.value);
    expect_buffers_match_texts(gps);
}

INSTANTIATE_TEST_SUITE_P(Sentences, Decoding, testing::ValuesIn(decoding_cases),
                         [](const testing::TestParamInfo<decoding_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(DecodingHugeSpeed, KeepsTheWholeTextAndBoundsTheBuffers)
{
    gps_device gps("unused", "unused");
    gps.decode_line(rmc_with_speed("1e30"));
    gps.derive();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2f", static_cast<float>(1e30));
    EXPECT_EQ(gps.kn_text, expected);
    EXPECT_GT(gps.kn_text.size(), 19u);
    expect_buffers_match_texts(gps);
    EXPECT_EQ(std::string(gps.kph_buf).size(), 19u);
}

// The worked example's fields after any talker's address.
std::string rmc_from(const std::string& talker)
{
    return checked(talker + "RMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
}

class Talker : public testing::TestWithParam<const char*> {};

TEST_P(Talker, ItsRecommendedMinimumSentenceIsDecoded)
{
    gps_device gps("unused", "unused");
    gps.decode_line(south_west);
    EXPECT_TRUE(gps.decode_line(rmc_from(GetParam())));
    gps.derive();
    for (const expected_text& e : worked_example_texts)
        EXPECT_EQ(gps.*e.member, e.value) << name_of(e.member);
}

// GPS, the combined solution, GLONASS, Galileo, BeiDou (both names), NavIC,
// QZSS (both names) and a marine instrument.
INSTANTIATE_TEST_SUITE_P(Receivers, Talker,
                         testing::Values("GP", "GN", "GL", "GA", "GB", "BD", "GI", "GQ", "QZ",
                                         "IN"));

struct checksum_case {
    const char* name;
    std::string line;
    bool decoded;
};

void PrintTo(const checksum_case& c, std::ostream* out)
{
    *out << c.name;
}

const std::string worked_example_body =
    "GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

// South and west's checksum is 6E.
std::string lower_case_checksum(std::string sentence)
{
    sentence.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence.back())));
    return sentence;
}

const checksum_case checksum_cases[] = {
    {"right", worked_example, true},
    {"right_before_the_line_end", worked_example + "\r", true},
    {"lower_case_hex", lower_case_checksum(south_west), true},
    {"none", "$" + worked_example_body, true},
    {"wrong", "$" + worked_example_body + "*00", false},
    {"one_byte_changed",
     "$" + worked_example_body.substr(0, 20) + "9" + worked_example_body.substr(21) +
         worked_example.substr(worked_example.size() - 3),
     false},
    {"star_without_digits", "$" + worked_example_body + "*", false},
    {"star_with_one_digit", "$" + worked_example_body + "*6", false},
    {"star_with_other_than_hex", "$" + worked_example_body + "*G1", false},
    {"doubled_dollar", "$" + worked_example, true},
    {"glued_to_another_sentence",
     checked("GPGGA,081836,3751.65,S,14507.36,W,1,05,1.5,280.2,M,-34.0,M,,") + "\r" +
         worked_example,
     true},
    // A text message that names the sentence: its checksum starts at its own
    // address, not at the one inside.
    {"text_message_naming_the_sentence",
     checked("GPTXT,01,01,02,GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394"), false},
};

class Checksum : public testing::TestWithParam<checksum_case> {};

TEST_P(Checksum, DecidesWhetherTheSentenceIsDecoded)
{
    gps_device gps("unused", "unused");
    gps.decode_line(checked("GPRMC,000000.000,V,,,,,,,,,"));
    EXPECT_EQ(gps.decode_line(GetParam().line), GetParam().decoded);
    EXPECT_EQ(gps.hours != "00", GetParam().decoded);
}

INSTANTIATE_TEST_SUITE_P(Sentences, Checksum, testing::ValuesIn(checksum_cases),
                         [](const testing::TestParamInfo<checksum_case>& info) {
                             return std::string(info.param.name);
                         });

struct validity_case {
    const char* name;
    std::string line;
    bool valid;
};

void PrintTo(const validity_case& c, std::ostream* out)
{
    *out << c.name;
}

// What the search for the receiver's speed counts as a sentence.
const validity_case validity_cases[] = {
    {"rmc", worked_example + "\r", true},
    {"other_type", checked("GPGSV,3,1,12,01,05,060,18,02,17,259,43,04,56,287,28,09,08,185,"), true},
    {"proprietary_with_digits", checked("PSRF1,0,1") + "\r", true},
    {"without_checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r", true},
    {"doubled_dollar", "$" + worked_example, true},
    {"wrong_checksum", "$" + worked_example_body + "*00\r", false},
    {"no_dollar", worked_example.substr(1), false},
    {"short_address", "$GPRM,1,2", false},
    {"lower_case_address", "$gprmc,1,2", false},
    {"control_byte_inside",
     "$GPGGA,12\x01"
     "3519\r",
     false},
    {"byte_of_a_wrong_speed",
     "$GPGGA,1\xe2"
     "3519\r",
     false},
    {"tail_of_a_sentence", worked_example.substr(20), false},
    {"empty", "", false},
};

class SentenceValidity : public testing::TestWithParam<validity_case> {};

TEST_P(SentenceValidity, TellsSentencesFromNoise)
{
    EXPECT_EQ(is_valid_sentence(GetParam().line), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Lines, SentenceValidity, testing::ValuesIn(validity_cases),
                         [](const testing::TestParamInfo<validity_case>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The port: a receiver on a pseudo-terminal and the device that polls it.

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

TEST_F(GpsDevice, PollDecodesTheSentenceOnTheLineAndLeavesNoPortOpen)
{
    after({worked_example});
    EXPECT_TRUE(gps.connected);
    EXPECT_TRUE(gps.fix_active);
    EXPECT_EQ(gps.hours, "12");
    EXPECT_EQ(gps.kn_text, "22.40");
    EXPECT_EQ(gps.port, nullptr);
}

TEST_F(GpsDevice, StopsAfterFiftyLinesWithoutASentence)
{
    after({worked_example});
    const std::vector<std::string> before = texts_of(gps);
    std::vector<std::string> lines(50, checked("GPGSA,A,3,10,28,09,13,,,,,,,,,03.4,01.7,03.0"));
    lines.push_back(south_west);
    after(lines);
    EXPECT_TRUE(gps.connected);
    expect_texts(gps, before);
    EXPECT_EQ(receiver.pending(), static_cast<int>(std::string(south_west).size()) + 2);
    gps.gps_update();
    EXPECT_EQ(gps.hours, "08");
}

TEST_F(GpsDevice, CorruptedSentenceIsPassedOverForTheNextGoodOne)
{
    const std::string corrupted = worked_example.substr(0, worked_example.size() - 2) + "00";
    after({corrupted, south_west});
    EXPECT_EQ(gps.hours, "08");
    EXPECT_EQ(receiver.pending(), 0);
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
    EXPECT_EQ(gps.course, 0.0f);
    EXPECT_FALSE(gps.north);
    EXPECT_FALSE(gps.west);
    std::vector<std::string> nothing_decoded(std::size(every_text));
    for (std::size_t i = 0; i < std::size(every_text); ++i) {
        const std::string g::*member = every_text[i].member;
        if (member == &g::kn_text || member == &g::kph_text || member == &g::mph_text)
            nothing_decoded[i] = "0.00";
    }
    expect_texts(gps, nothing_decoded);
    EXPECT_EQ(gps.port_name, "/dev/fixwatch-no-such-port");
    EXPECT_EQ(gps.second_port_name, "\\\\.\\COM6");
    EXPECT_EQ(gps.port, nullptr);
}

TEST_F(GpsDevice, LostPortKeepsTheTextsAndRederives)
{
    after({worked_example});
    const std::string hours = gps.hours;
    gps.port_name = "/dev/fixwatch-no-such-port";
    gps.speed_text = "10";
    gps.gps_update();
    EXPECT_FALSE(gps.connected);
    EXPECT_EQ(gps.hours, hours);
    EXPECT_EQ(gps.kn_text, "10.00");
    EXPECT_TRUE(gps.north);
}

TEST_F(GpsDevice, SilentPortReturnsAfterFiftyTimeOuts)
{
    after({worked_example});
    const std::vector<std::string> before = texts_of(gps);
    const auto start = std::chrono::steady_clock::now();
    gps.gps_update();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(gps.connected);
    expect_texts(gps, before);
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


// A line the source drops, for want of its line feed or for its length, is
// shown in the log as a cut line with what arrived of it, in its place among
// the whole ones, and counted in the link's figures.
const std::string sentence_start = "$GPGSV,1,1,01,07,4";
const std::string overlong(5000, 'x');
// No RMC: the update goes on reading until the line is lost.
const std::string no_fix_yet = checked("GPGSA,A,1,,,,,,,,,,,,,,,");

struct cut_line_case {
    const char* name;
    std::function<void(pty_receiver&)> send;
    std::vector<logged_line> logged;
};

const cut_line_case cut_line_cases[] = {
    {"PauseLongerThanAReadsTimeOut",
     [](pty_receiver& receiver) {
         receiver.send(sentence_start);
         std::this_thread::sleep_for(std::chrono::milliseconds(800));
         receiver.send_line(worked_example);
     },
     {{sentence_start, line_verdict::cut}, {worked_example + "\r", line_verdict::sentence}}},
    {"LinePastTheLengthCap",
     [](pty_receiver& receiver) {
         receiver.feed(overlong + "\n" + worked_example + "\r\n");
         receiver.finish_feed();
     },
     {{overlong.substr(0, line_splitter::kept_cut_length), line_verdict::cut},
      {worked_example + "\r", line_verdict::sentence}}},
    {"HangUp",
     [](pty_receiver& receiver) {
         receiver.send_line(no_fix_yet);
         receiver.send(sentence_start);
         std::this_thread::sleep_for(std::chrono::milliseconds(200));
         receiver.hang_up();
     },
     {{no_fix_yet + "\r", line_verdict::sentence}, {sentence_start, line_verdict::cut}}},
};

class CutLine : public testing::TestWithParam<cut_line_case> {};

TEST_P(CutLine, ReachesTheLogWithWhatArrivedOfIt)
{
    const cut_line_case& c = GetParam();
    pty_receiver receiver;
    gps_device gps{receiver.path(), "\\\\.\\COM6"};
    std::thread sender([&] { c.send(receiver); });
    gps.gps_update();
    sender.join();
    const std::vector<logged_line>& logged = gps.sentences.lines();
    ASSERT_EQ(logged.size(), c.logged.size());
    for (std::size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].text, c.logged[i].text) << "line " << i;
        EXPECT_EQ(logged[i].verdict, c.logged[i].verdict) << "line " << i;
    }
    EXPECT_EQ(gps.receiver.link().dropped_cut, 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, CutLine, testing::ValuesIn(cut_line_cases),
                         [](const testing::TestParamInfo<cut_line_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
