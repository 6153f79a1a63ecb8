// The GPS receiver: each update opens its port, decodes one $GPRMC sentence
// and keeps the fix as text pieces and derived numbers.
#pragma once

#include <string>
#include <vector>

#include "serial.h"

class gps_device {
public:
    serial_port* port;
    std::string port_name;
    std::string second_port_name;
    bool north;
    bool west;
    float course;
    float speed_kn;
    float speed_kph;
    float speed_mph;
    char kn_buf[20];
    char kph_buf[20];
    char mph_buf[20];
    std::string kn_text;
    std::string kph_text;
    std::string mph_text;
    bool connected;
    bool fix_active;
    std::string time_field;
    std::string hours;
    std::string minutes;
    std::string seconds;
    std::string second_fraction;
    std::string status;
    std::string lat_field;
    std::string ns_hemisphere;
    std::string lon_field;
    std::string ew_hemisphere;
    std::string speed_text;
    std::string course_text;
    std::string date_field;
    std::string variation_field;
    std::string lat_minutes;
    std::string lat_degrees;
    std::string lat_tenths;
    std::string lon_minutes;
    std::string lon_degrees;
    std::string lon_tenths;
    std::string day;
    std::string month;
    std::string year;

    gps_device(std::string port_name, std::string second_port_name);
    void gps_update();

    // The two steps of an update, without the port: one received line
    // (true when it held a $GPRMC sentence, which is then decoded), and the
    // numbers and texts derived from the decoded fields.
    bool decode_line(const std::string& line);
    void derive();

private:
    void decode(const std::vector<std::string>& fields);
};

// The NMEA checksum of a sentence's body, the bytes between its '$' and its
// '*': all of them XORed together.
unsigned char nmea_checksum(const std::string& body);
