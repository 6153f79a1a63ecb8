#include "nmea.h"

#include "gps.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace {

const double pi = 3.14159265358979323846;

std::string format(const char* pattern, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

// Degrees and minutes to a thousandth of a minute, rounded as a whole so
// that 59.9996 minutes carry into the degrees instead of reading 60.000.
std::string angle(double degrees, int degree_digits)
{
    const long thousandths = std::lround(std::fabs(degrees) * 60000);
    const long minutes = thousandths % 60000;
    return format("%0*ld%02ld.%03ld", degree_digits, thousandths / 60000, minutes / 1000,
                  minutes % 1000);
}

// A course to a tenth of a degree from 000.0 to 359.9: 359.96 turns to
// 000.0, and a course of -0 is not written with its sign.
std::string course_text(double degrees)
{
    const long tenths = std::lround(degrees * 10) % 3600;
    const long turned = tenths < 0 ? tenths + 3600 : tenths;
    return format("%03ld.%ld", turned / 10, turned % 10);
}

std::string time_of(const fix& f)
{
    return format("%02d%02d%02d.000", f.hours, f.minutes, f.seconds);
}

std::string date_of(const fix& f)
{
    return format("%02d%02d%02d", f.day, f.month, f.year % 100);
}

std::string position_of(const fix& f)
{
    return angle(f.latitude, 2) + (f.latitude >= 0 ? ",N," : ",S,") + angle(f.longitude, 3) +
           (f.longitude >= 0 ? ",E" : ",W");
}

std::string gga(const fix& f, const std::string& talker)
{
    if (!f.valid)
        return sentence(talker + "GGA," + time_of(f) + ",,,,,0,00,99.9,,M,,M,,");
    return sentence(talker + "GGA," + time_of(f) + "," + position_of(f) +
                    ",1,12,0.9,12.3,M,45.6,M,,");
}

// A satellite in view: its number as NMEA sends it for its system, where it
// stands, and its signal with a fix and while still searching (0: none).
struct sky_satellite {
    int number;
    int elevation, azimuth;
    int signal, searching_signal;
};

// The satellites of one system and the talker of its GSV, NMEA 4.10
// system id and signal id (L1 C/A, or E1 for Galileo).
struct constellation {
    const char* talker;
    int system_id;
    int signal_id;
    std::vector<sky_satellite> satellites;
};

const constellation sky[] = {
    {"GP", 1, 1,
     {{4, 62, 284, 44, 18}, {5, 41, 61, 42, 0}, {9, 17, 318, 38, 0},
      {12, 55, 143, 45, 21}, {17, 8, 202, 31, 0}, {20, 33, 96, 40, 14}}},
    {"GL", 2, 1, {{65, 16, 26, 43, 0}, {66, 40, 75, 48, 16}, {73, 22, 320, 34, 0}, {81, 45, 54, 46, 0}}},
    {"GA", 3, 7, {{3, 44, 149, 40, 12}, {5, 42, 71, 39, 0}, {30, 14, 215, 36, 0}}},
    {"GB", 4, 1, {{8, 78, 59, 44, 0}, {11, 29, 115, 34, 0}, {27, 40, 81, 42, 13}}},
};

// One GSA per system, each with its system id: the satellites used, or
// none while searching.
std::vector<std::string> gsa(const fix& f, const std::string& talker)
{
    std::vector<std::string> sentences;
    for (const constellation& c : sky) {
        std::string used;
        int fields = 0;
        for (const sky_satellite& s : c.satellites) {
            if (f.valid && s.signal > 0) {
                used += format("%02d,", s.number);
                ++fields;
            }
        }
        for (; fields < 12; ++fields)
            used += ",";
        const std::string dops = f.valid ? "1.8,0.9,1.5" : "99.9,99.9,99.9";
        sentences.push_back(sentence(talker + "GSA,A," + (f.valid ? "3," : "1,") + used + dops +
                                     format(",%d", c.system_id)));
    }
    return sentences;
}

// The satellites in view of one system, four to a sentence. While still
// searching, the receiver hears some faintly and knows where none stands.
std::vector<std::string> gsv(const constellation& c, bool valid)
{
    const int count = static_cast<int>(c.satellites.size());
    const int sentences = (count + 3) / 4;
    std::vector<std::string> cycle;
    for (int n = 0; n < sentences; ++n) {
        std::string body = format("%sGSV,%d,%d,%02d", c.talker, sentences, n + 1, count);
        for (int i = n * 4; i < std::min(count, n * 4 + 4); ++i) {
            const sky_satellite& s = c.satellites[i];
            const int signal = valid ? s.signal : s.searching_signal;
            body += format(",%02d,", s.number);
            body += valid ? format("%02d,%03d,", s.elevation, s.azimuth) : ",,";
            body += signal > 0 ? format("%02d", signal) : "";
        }
        cycle.push_back(sentence(body + format(",%d", c.signal_id)));
    }
    return cycle;
}

std::string rmc(const fix& f, const std::string& talker)
{
    if (!f.valid)
        return sentence(talker + "RMC," + time_of(f) + ",V,,,,,,," + date_of(f) + ",,,N");
    return sentence(talker + "RMC," + time_of(f) + ",A," + position_of(f) +
                    format(",%05.1f,", f.speed_kn) + course_text(f.course) + "," + date_of(f) +
                    ",,,A");
}

std::string joined(const std::vector<std::string>& sentences)
{
    std::string bytes;
    for (const std::string& s : sentences)
        bytes += s;
    return bytes;
}

// Noise as a line picks it up: control and high bytes, a torn sentence.
std::string garbage()
{
    const char noise[] = "\x00\xff\x1b\x80\xfe~~\x07$GPG\x01\x02\x03\x90\xa5\xc3\r\n";
    return std::string(noise, sizeof noise - 1);
}

// A receiver stuck in a binary protocol: several kilobytes and no line feed.
std::string endless_line()
{
    std::string bytes(4500, '\0');
    for (std::string::size_type i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0x80 + i % 0x80);
    return bytes;
}

}  // namespace

std::string sentence(const std::string& body)
{
    return "$" + body + format("*%02X\r\n", nmea_checksum(body));
}

std::vector<std::string> second_of(const fix& f, const std::string& talker)
{
    std::vector<std::string> sentences = {gga(f, talker)};
    for (const std::string& s : gsa(f, talker))
        sentences.push_back(s);
    for (const std::string& s : gsv(sky[f.seconds % std::size(sky)], f.valid))
        sentences.push_back(s);
    sentences.push_back(rmc(f, talker));
    return sentences;
}

fix voyage_at(int second)
{
    const int t = second % voyage_seconds;
    const double phase = 2 * pi * t / voyage_seconds;
    fix f;
    // 23:59:00 on 31 December, so the date turns over at the halfway mark.
    const int clock = 23 * 3600 + 59 * 60 + t;
    const bool next_day = clock >= 24 * 3600;
    f.year = next_day ? 2027 : 2026;
    f.month = next_day ? 1 : 12;
    f.day = next_day ? 1 : 31;
    f.hours = (clock / 3600) % 24;
    f.minutes = (clock / 60) % 60;
    f.seconds = clock % 60;
    // The loop's reach from where the equator meets the prime meridian.
    const double voyage_north = 30, voyage_east = 15;
    f.latitude = voyage_north * std::sin(phase);
    f.longitude = voyage_east * std::cos(phase);
    // The direction of travel along the loop: north component cos, east
    // component -sin (scaled by the loop's extent).
    double course =
        std::atan2(-voyage_east * std::sin(phase), voyage_north * std::cos(phase)) * 180 / pi;
    f.course = course < 0 ? course + 360 : course;
    f.speed_kn = 24 * std::sin(pi * t / voyage_seconds);
    f.valid = second >= cold_start_seconds;
    return f;
}

fault_second faults_at(int second, const std::string& talker)
{
    const int t = second % fault_cycle_seconds;
    fix f = voyage_at(second);
    if (t >= 12 && t < 16)
        return {"", true};
    if (t == 6)
        return {gga(f, talker) + garbage() + gsa(f, talker).front() + garbage() + rmc(f, talker),
                false};
    if (t == 8) {
        f.valid = false;
        return {joined(second_of(f, talker)), false};
    }
    if (t == 10) {
        std::string glued = gga(f, talker);
        glued.pop_back();  // the line feed lost: the RMC follows on the same line
        return {glued + rmc(f, talker), false};
    }
    if (t == 21)
        return {endless_line() + "\r\n" + rmc(f, talker), false};
    return {joined(second_of(f, talker)), false};
}
