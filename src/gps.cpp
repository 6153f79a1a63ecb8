#include "gps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

const int max_lines_per_update = 50;
const char sentence_address[] = "GPRMC";
// The address may follow other text in its token (a sentence glued to the
// end of another), but not too far in.
const std::string::size_type last_address_position = 9;

const double knots_to_kph = 1.852;
const double knots_to_mph = 1.152;

// The $GPRMC fields 1 to 10, in the order they are sent.
std::string gps_device::*const rmc_fields[] = {
    &gps_device::time_field,      &gps_device::status,      &gps_device::lat_field,
    &gps_device::ns_hemisphere,   &gps_device::lon_field,   &gps_device::ew_hemisphere,
    &gps_device::speed_text,      &gps_device::course_text, &gps_device::date_field,
    &gps_device::variation_field,
};

// Every byte outside printable ASCII becomes a blank, and a blank follows
// every comma, so that an empty field still yields a token of its own.
std::string clean(const std::string& line)
{
    std::string cleaned;
    cleaned.reserve(line.size() * 2);
    for (char byte : line) {
        const unsigned char code = static_cast<unsigned char>(byte);
        cleaned += (code < 32 || code > 126) ? ' ' : byte;
        if (byte == ',')
            cleaned += ' ';
    }
    return cleaned;
}

std::vector<std::string> split_at_commas(const std::string& text)
{
    std::vector<std::string> tokens;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        std::string::size_type comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            tokens.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return tokens;
}

std::vector<std::string>::const_iterator find_address(const std::vector<std::string>& tokens)
{
    for (auto token = tokens.begin(); token != tokens.end(); ++token) {
        const std::string::size_type position = token->find(sentence_address);
        if (position != std::string::npos && position <= last_address_position)
            return token;
    }
    return tokens.end();
}

// Up to `length` characters from `position`; shorter, or empty, when the
// field ends first.
std::string piece(const std::string& field, std::string::size_type position,
                  std::string::size_type length = std::string::npos)
{
    return position < field.size() ? field.substr(position, length) : std::string();
}

// Position 0 holds the blank put in front of every field.
bool letter_is(const std::string& field, char letter)
{
    return field.size() > 1 && field[1] == letter;
}

// The whole "%.2f" text goes to `text`; the buffer keeps what fits.
void format_speed(float speed, char (&buffer)[20], std::string& text)
{
    const int length = std::snprintf(nullptr, 0, "%.2f", speed);
    text.assign(static_cast<std::string::size_type>(length), '\0');
    std::snprintf(&text[0], text.size() + 1, "%.2f", speed);
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
}

}  // namespace

gps_device::gps_device(std::string port_name, std::string second_port_name)
    : port(nullptr), port_name(port_name), second_port_name(second_port_name)
{
}

void gps_device::gps_update()
{
    port = new serial_port(false, port_name);
    connected = port->ready;
    for (int pass = 0; connected && pass < max_lines_per_update; ++pass)
        if (decode_line(port->get()))
            break;
    derive();
    port->close_port();
    delete port;
    port = nullptr;
}

bool gps_device::decode_line(const std::string& line)
{
    const std::vector<std::string> tokens = split_at_commas(clean(line));
    const auto address = find_address(tokens);
    if (address == tokens.end())
        return false;
    decode(std::vector<std::string>(address + 1, tokens.end()));
    return true;
}

void gps_device::decode(const std::vector<std::string>& fields)
{
    for (std::string gps_device::*field : rmc_fields)
        (this->*field).clear();
    const std::size_t count = std::min(fields.size(), std::size(rmc_fields));
    for (std::size_t i = 0; i < count; ++i)
        this->*rmc_fields[i] = fields[i];

    hours = piece(time_field, 1, 2);
    minutes = piece(time_field, 3, 2);
    seconds = piece(time_field, 5, 2);
    second_fraction = piece(time_field, 8, 3);
    fix_active = letter_is(status, 'A');
    status = fix_active ? "active" : "invalid";
    lat_degrees = piece(lat_field, 1, 2);
    lat_minutes = piece(lat_field, 3, 2);
    lat_tenths = piece(lat_field, 6, 1);
    ns_hemisphere = letter_is(ns_hemisphere, 'N') ? "Northern Hemisphere" : "Southern Hemisphere";
    lon_degrees = piece(lon_field, 1, 3);
    lon_minutes = piece(lon_field, 4, 2);
    lon_tenths = piece(lon_field, 7, 1);
    ew_hemisphere = letter_is(ew_hemisphere, 'E') ? "Eastern Hemisphere" : "Western Hemisphere";
    day = piece(date_field, 1, 2);
    month = piece(date_field, 3, 2);
    year = "20" + piece(date_field, 5, 2);
    speed_text = piece(speed_text, 1);
    course_text = piece(course_text, 1);
}

void gps_device::derive()
{
    const double speed = std::atof(speed_text.c_str());
    course = static_cast<float>(std::atof(course_text.c_str()));
    speed_kn = static_cast<float>(speed);
    speed_kph = static_cast<float>(speed * knots_to_kph);
    speed_mph = static_cast<float>(speed * knots_to_mph);
    format_speed(speed_kn, kn_buf, kn_text);
    format_speed(speed_kph, kph_buf, kph_text);
    format_speed(speed_mph, mph_buf, mph_text);
    north = ns_hemisphere == "Northern Hemisphere";
    west = ew_hemisphere == "Western Hemisphere";
}

unsigned char nmea_checksum(const std::string& body)
{
    unsigned char checksum = 0;
    for (char byte : body)
        checksum ^= static_cast<unsigned char>(byte);
    return checksum;
}
