#include "nmea.h"

#include "gps.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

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
                    ",1,08,0.9,12.3,M,45.6,M,,");
}

std::string gsa(const fix& f, const std::string& talker)
{
    if (!f.valid)
        return sentence(talker + "GSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9");
    return sentence(talker + "GSA,A,3,04,05,09,12,17,20,24,28,,,,,1.8,0.9,1.5");
}

// Satellites in view are listed per constellation even by a receiver that
// combines several under another talker, and these are GPS satellites.
std::vector<std::string> gsv()
{
    return {sentence("GPGSV,2,1,08,04,62,284,44,05,41,061,42,09,17,318,38,12,55,143,45"),
            sentence("GPGSV,2,2,08,17,08,202,31,20,33,096,40,24,26,247,39,28,12,031,36")};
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
    std::vector<std::string> sentences = {gga(f, talker), gsa(f, talker)};
    for (const std::string& s : gsv())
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
    f.valid = true;
    return f;
}

fault_second faults_at(int second, const std::string& talker)
{
    const int t = second % fault_cycle_seconds;
    fix f = voyage_at(second);
    if (t >= 12 && t < 16)
        return {"", true};
    if (t == 6)
        return {gga(f, talker) + garbage() + gsa(f, talker) + garbage() + rmc(f, talker), false};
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
