#include "gps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "net/network_source.h"
#include "search_words.h"

namespace {

using clock_type = std::chrono::steady_clock;

const int max_lines_per_update = 50;
// A recommended-minimum sentence: "RMC" after a talker of two capital
// letters ("GP", "GN", "GL", ...).
const char sentence_type[] = "RMC";
const std::string::size_type talker_length = 2;
// The address may follow other text in its token (a sentence glued to the
// end of another), but not too far in.
const std::string::size_type last_address_position = 9;
const std::string::size_type address_length = 5;

// Bytes that make no sentence for this long come from a receiver talking at
// another speed than the port's (or not talking NMEA at all).
const std::chrono::seconds noise_limit(3);
// No update holds the frame longer than a silent port does: fifty reads
// that each wait half a second.
const std::chrono::seconds longest_update(25);
// A port found by the search that says nothing at all for this long is
// passed over for the next.
const std::chrono::seconds trial_silence(5);

const double knots_to_kph = 1.852;
const double knots_to_mph = 1.152;

// The RMC fields 1 to 10, in the order they are sent.
std::string gps_device::*const rmc_fields[] = {
    &gps_device::time_field,      &gps_device::status,      &gps_device::lat_field,
    &gps_device::ns_hemisphere,   &gps_device::lon_field,   &gps_device::ew_hemisphere,
    &gps_device::speed_text,      &gps_device::course_text, &gps_device::date_field,
    &gps_device::variation_field,
};

bool is_printable(char byte)
{
    const unsigned char code = static_cast<unsigned char>(byte);
    return code >= 32 && code <= 126;
}

bool is_capital(char byte)
{
    return byte >= 'A' && byte <= 'Z';
}

int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// The checksum is the first '*' after the address with two hex digits; a
// sentence without '*' carries none, as older receivers send them.
bool checksum_holds(const std::string& line, std::string::size_type address)
{
    const std::string::size_type star = line.find('*', address);
    if (star == std::string::npos)
        return true;
    if (star + 2 >= line.size())
        return false;
    const int high = hex_value(line[star + 1]);
    const int low = hex_value(line[star + 2]);
    return high >= 0 && low >= 0 &&
           nmea_checksum(line.substr(address, star - address)) == high * 16 + low;
}

// A field of a received line, cleaned: every byte outside printable ASCII
// is a blank, and a field after a comma starts with a blank, so that an
// empty field still yields a token of its own. The received bytes of
// text[i] start at line[raw_offset + i] (the leading blank stands for the
// comma).
struct token {
    std::string text;
    std::string::size_type raw_offset;
};

std::vector<token> tokens_of(const std::string& line)
{
    std::vector<token> tokens;
    std::string::size_type start = 0;
    for (bool first = true;; first = false) {
        const std::string::size_type comma = line.find(',', start);
        const std::string::size_type end = comma == std::string::npos ? line.size() : comma;
        std::string text = first ? "" : " ";
        for (std::string::size_type i = start; i < end; ++i)
            text += is_printable(line[i]) ? line[i] : ' ';
        if (!text.empty())
            tokens.push_back({text, first ? start : start - 1});
        if (comma == std::string::npos)
            return tokens;
        start = comma + 1;
    }
}

// Where the first RMC address of the token begins, or npos.
std::string::size_type address_in(const std::string& text)
{
    for (std::string::size_type type = text.find(sentence_type, talker_length);
         type != std::string::npos; type = text.find(sentence_type, type + 1)) {
        if (is_capital(text[type - 2]) && is_capital(text[type - 1]))
            return type - talker_length;
    }
    return std::string::npos;
}

struct rmc_address {
    std::vector<token>::const_iterator holder;
    std::string::size_type raw_position;
};

// The first token holding an RMC address not too far in, or the end.
rmc_address find_address(const std::vector<token>& tokens)
{
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        const std::string::size_type position = address_in(it->text);
        if (position != std::string::npos && position <= last_address_position)
            return {it, it->raw_offset + position};
    }
    return {tokens.end(), 0};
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

// 4800 is the NMEA 0183 speed; 9600 the default of most GNSS modules; 115200
// that of many recent multi-system modules; 38400 the standard's high speed;
// the rest are rarer.
const unsigned long receiver_speeds[7] = {4800, 9600, 115200, 38400, 19200, 57600, 230400};

gps_device::gps_device(std::string port_name, std::string second_port_name)
    : gps_device(gps_source{port_name, find_the_speed})
{
    this->second_port_name = second_port_name;
}

gps_device::gps_device(const gps_source& source)
    : port(nullptr), port_name(source.port), source(source),
      line_speed(source.baud_rate == find_the_speed ? receiver_speeds[0] : source.baud_rate),
      speed_found(line_speed), lines_cut(0), decoded(false)
{
}

void gps_device::gps_update()
{
    connected = false;
    decoded = false;
    if (source.port.empty())
        choose_candidate();
    if (port_name != link.port_read) {
        link.port_read = port_name;
        receiver.restart();
    }
    if (is_network_source(port_name))
        read_network();
    else if (!port_name.empty() && !stopping())
        read_port();
    if (source.port.empty() && !link.found) {
        source_label.clear();
        source_state = search_state();
    }
    derive();
}

void gps_device::read_from(const gps_source& chosen)
{
    // Assigning a receiver leaves its link in place (the candidate lister
    // and the stop request with it), so the connection is let go of here.
    *this = gps_device(chosen);
    link.network.reset();
    link.report.reset();
    link.search_report = port_report("");
    link.candidates.clear();
    link.candidate = 0;
    link.found = false;
    link.port_read.clear();
}

void gps_device::count_cut_lines(std::uint64_t cut_so_far)
{
    for (; lines_cut < cut_so_far; ++lines_cut)
        receiver.count_cut_line();
}

// Shows what arrived of the lines the source dropped, in the log among the
// whole ones: taken after each read, they come before the line it returns.
template <typename Source>
void gps_device::log_cut_lines(Source& source)
{
    std::string part;
    while (source.next_cut_line(part))
        sentences.take_cut_line(part);
}

void gps_device::stop()
{
    link.stop_requested = true;
}

bool gps_device::stopping() const
{
    return link.stop_requested;
}

// With no port named, the candidates are listed once and tried in turn; the
// list is made again once every one has been passed over. A list that has
// changed since (a receiver plugged in) is tried as a new one.
void gps_device::choose_candidate()
{
    if (link.candidate >= link.candidates.size()) {
        std::vector<std::string> listed = link.list_candidates();
        if (listed != link.candidates)
            link.none_found.clear();
        link.candidates = std::move(listed);
        link.candidate = 0;
        link.found = false;
        link.passed_over.clear();
        if (link.candidates.empty()) {
            link.none_found = no_receiver_port;
            link.search_report.state(link.none_found);
        }
    }
    port_name = link.candidate < link.candidates.size() ? link.candidates[link.candidate] : "";
}

// The candidate is absent, held, shared, silent or talks no NMEA at any
// speed; the next update tries the next one, from the first speed. A round
// that ends so has found no receiver, which is said with the ports tried; a
// port that is not there goes unnamed.
void gps_device::pass_over_candidate()
{
    if (!source.port.empty())
        return;
    if (!link.report->absent())
        link.passed_over.push_back(link.report->label());
    ++link.candidate;
    link.found = false;
    if (source.baud_rate == find_the_speed)
        line_speed = speed_found = receiver_speeds[0];
    if (link.candidate == link.candidates.size()) {
        link.none_found = link.passed_over.empty() ? std::string(no_receiver_port)
                                                   : no_port_sends_nmea(link.passed_over);
        link.search_report.state(link.none_found);
    }
}

// While no receiver is found: the port and speed that the next update
// tries, or, once a whole round has found none, which ports it tried.
std::string gps_device::search_state() const
{
    if (!link.none_found.empty() || link.candidates.empty())
        return link.none_found;
    const std::size_t next = link.candidate < link.candidates.size() ? link.candidate : 0;
    return looking_for_receiver(port_report(link.candidates[next]).label(), line_speed);
}

void gps_device::read_port()
{
    if (!link.report || link.report->port_name() != port_name)
        link.report.reset(new port_report(port_name));
    port_report& report = *link.report;
    port = new serial_port(false, port_name, line_speed);
    port->stop = &link.stop_requested;
    if (port->handle == INVALID_HANDLE_VALUE)
        report.open_failed(port->open_error);
    else if (!port->ready)
        report.not_a_serial_port();
    else
        connected = true;
    const bool shared = connected && report.opened();
    if (shared && source.port.empty()) {
        connected = false;
        pass_over_candidate();
    } else if (connected) {
        const reading outcome = read_sentences();
        if (outcome == reading::lost)
            report.lost();
        if (outcome == reading::decoded && source.port.empty() && !link.found) {
            link.found = true;
            link.none_found.clear();
            link.search_report.state("the receiver is " + report.label() +
                                     " (found; the Receiver menu or --port chooses another)");
        }
        if (outcome == reading::noisy && source.baud_rate != find_the_speed)
            pass_over_candidate();
        if (outcome == reading::no_speed_left) {
            report.state("gives bytes but no NMEA sentence at any speed");
            pass_over_candidate();
        }
        // A receiver found goes on being read through a quiet spell; only a
        // port on trial is given up for saying nothing.
        if ((outcome == reading::silent && !link.found) || outcome == reading::lost)
            pass_over_candidate();
    } else {
        pass_over_candidate();
    }
    log_cut_lines(port->lines);
    count_cut_lines(lines_cut + port->lines.dropped());
    port->close_port();
    delete port;
    port = nullptr;
    source_label = report.label();
    source_state = report.last_state();
}

// Reads up to the first RMC sentence. A receiver at another speed than the
// port's gives bytes that make no sentence; after a few seconds or fifty
// lines of them the update ends, and the next one tries the next speed. A candidate of the
// search that has not yet given a sentence gets a few seconds to say
// anything at all.
gps_device::reading gps_device::read_sentences()
{
    const clock_type::time_point started = clock_type::now();
    const clock_type::time_point give_up = started + longest_update;
    const bool on_trial = source.port.empty() && !link.found;
    bool noisy = false;
    clock_type::time_point noise_since;
    for (int pass = 0; pass < max_lines_per_update; ++pass) {
        const clock_type::time_point line_started = clock_type::now();
        const std::uint64_t bytes_before = port->bytes_received;
        const std::string line =
            port->get(std::min(give_up, (noisy ? noise_since : line_started) + noise_limit));
        log_cut_lines(port->lines);
        if (stopping())
            return reading::stopped;
        if (port->line_failed)
            return reading::lost;
        if (is_valid_sentence(line)) {
            noisy = false;
            keep_speed();
        } else if (port->bytes_received != bytes_before && !noisy) {
            noisy = true;
            noise_since = line_started;
        }
        if (decode_line(line)) {
            decoded = true;
            return reading::decoded;
        }
        const clock_type::time_point now = clock_type::now();
        if (noisy && now >= noise_since + noise_limit)
            return try_next_speed() ? reading::noisy : reading::no_speed_left;
        if (on_trial && port->bytes_received == 0 && now >= started + trial_silence)
            return reading::silent;
        if (now >= give_up)
            return reading::silent;
    }
    // Fifty lines that make no sentence are noise as much as three seconds
    // of it: a receiver read at the wrong speed gives line feeds too.
    if (noisy)
        return try_next_speed() ? reading::noisy : reading::no_speed_left;
    return reading::silent;
}

void gps_device::read_network()
{
    if (!link.network)
        link.network = std::make_shared<network_source>(port_name, &link.stop_requested);
    connected = link.network->open();
    if (connected)
        read_network_sentences();
    source_label = port_name;
    source_state = link.network->report().last_state();
    log_cut_lines(*link.network);
    count_cut_lines(link.network->lines_dropped());
}

// As from a serial port, but without a speed to find: each get() waits at
// most half a second, so a silent source ends the update when a silent port
// does. A datagram or daemon source that has said nothing for a while is
// shown as not connected until it talks again.
void gps_device::read_network_sentences()
{
    const clock_type::time_point give_up = clock_type::now() + longest_update;
    for (int pass = 0; pass < max_lines_per_update && clock_type::now() < give_up && !stopping();
         ++pass) {
        const std::string line = link.network->get();
        log_cut_lines(*link.network);
        if (decode_line(line)) {
            decoded = true;
            return;
        }
        if (!link.network->receiving()) {
            connected = false;
            return;
        }
    }
}

// The speed the search starts at goes without saying.
void gps_device::keep_speed()
{
    if (speed_found == line_speed)
        return;
    speed_found = line_speed;
    if (link.report)
        link.report->state("the receiver talks at " + std::to_string(line_speed) + " baud");
}

// False when every speed has been tried: the speed search starts over.
bool gps_device::try_next_speed()
{
    if (source.baud_rate != find_the_speed)
        return true;
    const unsigned long* const end = std::end(receiver_speeds);
    const unsigned long* const current = std::find(std::begin(receiver_speeds), end, line_speed);
    line_speed = current + 1 < end ? current[1] : receiver_speeds[0];
    return line_speed != receiver_speeds[0];
}

bool gps_device::decode_line(const std::string& line)
{
    receiver.take_line(line, clock_type::now());
    sentences.take_line(line);
    const std::vector<token> tokens = tokens_of(line);
    const rmc_address address = find_address(tokens);
    if (address.holder == tokens.end() || !checksum_holds(line, address.raw_position))
        return false;
    std::vector<std::string> fields;
    for (auto it = address.holder + 1; it != tokens.end(); ++it)
        fields.push_back(it->text);
    decode(fields);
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

bool is_valid_sentence(const std::string& line)
{
    const std::string::size_type address = line.compare(0, 2, "$$") == 0 ? 2 : 1;
    if (line.empty() || line[0] != '$' || line.size() <= address + address_length ||
        line[address + address_length] != ',')
        return false;
    for (std::string::size_type i = address; i < address + address_length; ++i)
        if (!is_capital(line[i]) && !(line[i] >= '0' && line[i] <= '9'))
            return false;
    const std::string::size_type end = line.back() == '\r' ? line.size() - 1 : line.size();
    for (std::string::size_type i = 0; i < end; ++i)
        if (!is_printable(line[i]))
            return false;
    return checksum_holds(line, address);
}
