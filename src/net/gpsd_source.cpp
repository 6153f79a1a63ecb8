/*
 * Builds the request that starts the daemon's sentence stream and sorts the daemon's lines by
 * plain text search, with no JSON parser. For device "/dev/ttyUSB0" the request is
 * ?WATCH={"enable":true,"nmea":true,"device":"/dev/ttyUSB0"} and a line feed.
 */
#include "net/gpsd_source.h"

namespace {

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    // Only the double quote and the backslash are escaped; every other byte goes through as it is.
    for (char byte : text) {
        if (byte == '"' || byte == '\\')
            quoted += '\\';
        quoted += byte;
    }
    return quoted + "\"";
}

}  // namespace

std::string watch_request(const std::string& device)
{
    std::string request = "?WATCH={\"enable\":true,\"nmea\":true";
    if (!device.empty())
        request += ",\"device\":" + json_string(device);
    return request + "}\n";
}

bool is_daemon_report(const std::string& line)
{
    return !line.empty() && line[0] == '{';
}

bool is_watch_answer(const std::string& line)
{
    return is_daemon_report(line) && line.find("\"class\":\"WATCH\"") != std::string::npos;
}

std::string daemon_error(const std::string& line)
{
    const std::string key = "\"message\":\"";
    const std::string::size_type start = line.find(key);
    if (!is_daemon_report(line) || line.find("\"class\":\"ERROR\"") == std::string::npos ||
        start == std::string::npos)
        return "";
    // The message runs from just after the key to the next double quote, or to the end of the line
    // when none follows.
    const std::string::size_type text = start + key.size();
    return line.substr(text, line.find('"', text) - text);
}
