// The GPS receiver: each update opens its port, decodes one recommended-
// minimum (RMC) sentence of any talker and keeps the fix as text pieces and
// derived numbers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/port_report.h"
#include "platform/receiver_candidates.h"
#include "satellites.h"
#include "sentence_log.h"
#include "serial.h"

class network_source;

// Where the receiver's NMEA text comes from: a port by name, or none named
// (look for the receiver); a line speed, or none (find the receiver's).
struct gps_source {
    std::string port;
    unsigned long baud_rate;
};
const unsigned long find_the_speed = 0;

// The receiver's connection and what is kept of it from one update to the
// next: the network source, the reports said to the user, the search for a
// receiver, and the request to stop. It belongs to the thread that runs the
// updates; stop_requested alone may be set from any thread.
//
// A copy of a receiver is its fix, not its connection: copying a link makes
// an empty one, and assigning one leaves the target's own in place.
struct receiver_link {
    std::shared_ptr<network_source> network;
    // What is said of the port being read, and of the search.
    std::unique_ptr<port_report> report;
    port_report search_report{""};
    // The ports tried when none is named: how they are listed, the list as
    // last made, and the one read.
    std::function<std::vector<std::string>()> list_candidates = receiver_candidates;
    std::vector<std::string> candidates;
    std::size_t candidate = 0;
    // The candidate gave valid sentences: it is the receiver.
    bool found = false;
    // The candidates of this round that were there and gave no sentence,
    // as the user knows them; and what was said when a round over the same
    // list found none ("" until one has).
    std::vector<std::string> passed_over;
    std::string none_found;
    // The port the satellites and figures are of: another one starts them
    // again.
    std::string port_read;
    std::atomic<bool> stop_requested{false};

    receiver_link() = default;
    receiver_link(const receiver_link&) {}
    receiver_link& operator=(const receiver_link&) { return *this; }
};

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

    // Where the text comes from, the speed the port is read at, and the
    // last speed at which sentences arrived.
    gps_source source;
    unsigned long line_speed;
    unsigned long speed_found;

    // The source as the user knows it, and its state in words as last said
    // ("opened", "cannot open: ...", "connected", ...).
    std::string source_label;
    std::string source_state;
    // Lines dropped because they came without their line feed (cut off by
    // a time-out, a hang-up or the end of a connection) or too long.
    std::uint64_t lines_cut;
    // The last update decoded a sentence.
    bool decoded;

    // A port name of the GPS daemon, a TCP server or UDP datagrams (on
    // POSIX systems) is opened at the first update and kept open from one to
    // the next; a serial port is opened for each update.
    receiver_link link;

    // The satellites, the fix and the link's figures, from every line
    // decode_line() is given, on the thread that reads the receiver.
    receiver_status receiver;
    // The last lines decode_line() was given, each with its verdict.
    sentence_log sentences;

    // Reads the named port, finding the receiver's speed.
    gps_device(std::string port_name, std::string second_port_name);
    explicit gps_device(const gps_source& source);
    void gps_update();
    // Forgets the source read so far (its connection, reports and search,
    // the fix, satellites and figures) and reads `chosen` from the next
    // update on. Called on the thread that runs the updates, between two of
    // them; a stop request is left as it is.
    void read_from(const gps_source& chosen);
    // Ends the update under way within one read, and every later one at
    // once. Any thread may call it.
    void stop();

    // The two steps of an update, without the port: one received line
    // (true when it held an RMC sentence, which is then decoded), and the
    // numbers and texts derived from the decoded fields.
    bool decode_line(const std::string& line);
    void derive();

private:
    enum class reading { decoded, silent, noisy, no_speed_left, lost, stopped };

    void decode(const std::vector<std::string>& fields);
    void choose_candidate();
    void pass_over_candidate();
    std::string search_state() const;
    void read_port();
    reading read_sentences();
    void read_network();
    void read_network_sentences();
    void keep_speed();
    bool try_next_speed();
    bool stopping() const;
    void count_cut_lines(std::uint64_t cut_so_far);
    template <typename Source>
    void log_cut_lines(Source& source);
};

// The NMEA checksum of a sentence's body, the bytes between its '$' and its
// '*': all of them XORed together.
unsigned char nmea_checksum(const std::string& body);

// A whole NMEA sentence as received: '$' (or a doubled "$$"), an address of
// five capital letters or digits and a comma, printable ASCII up to the
// line's carriage return, and a right checksum where it carries one.
bool is_valid_sentence(const std::string& line);

// The speeds a receiver may talk at, in the order they are tried.
extern const unsigned long receiver_speeds[7];
