// What the receiver says about itself beside its position: the satellites in
// view with their signals and whether the fix uses them (GSV and GSA of every
// talker), the fix's type, quality and DOPs (GSA, GGA), the time to its first
// fix, and the figures of the link the sentences come over.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The satellite systems, numbered as the GPS daemon numbers them (its
// gnssid), so that the table reads as the daemon's sky reports do.
enum class gnss_system { gps = 0, sbas = 1, galileo = 2, beidou = 3, qzss = 5, glonass = 6, navic = 7 };

// One satellite in view. `svid` is its number within its system (GLONASS
// slot, Galileo and BeiDou number, SBAS PRN 120 to 158, QZSS 1 to 10). What
// the receiver left empty stays empty.
struct satellite {
    gnss_system system;
    int svid;
    std::optional<int> elevation;  // degrees above the horizon
    std::optional<int> azimuth;    // degrees from true north
    std::optional<int> signal;     // dB-Hz; the strongest where several signals are listed
    bool used;
};

enum class fix_type { none, two_d, three_d };

// The GGA quality indicator, as sent.
enum class fix_quality {
    no_fix = 0,
    gps = 1,
    dgps = 2,
    pps = 3,
    rtk_fixed = 4,
    rtk_float = 5,
    estimated = 6,
    manual = 7,
    simulated = 8,
};

struct gnss_fix {
    fix_type type = fix_type::none;                 // GSA
    std::optional<fix_quality> quality;             // GGA
    std::optional<int> satellites_used;             // GGA
    std::optional<double> hdop, pdop, vdop;         // GSA; HDOP from GGA too, the last sent
    std::optional<double> altitude;                 // GGA, metres above mean sea level
};

// The last recommended-minimum sentence, as far as a report needs it.
struct rmc_fix {
    bool received = false;
    std::string time;  // hhmmss.sss as sent
    std::string date;  // ddmmyy as sent
    bool active = false;
    std::optional<double> latitude, longitude;  // signed degrees, north and east positive
};

// What a received line is: nothing (a silent port's empty line), a whole
// sentence, or dropped for a reason.
enum class line_verdict { empty, sentence, checksum, cut, not_nmea };

// "checksum", "cut" or "not NMEA"; empty for a whole sentence.
const char* drop_reason(line_verdict verdict);

// A received line: a whole sentence, one whose checksum or form is wrong
// (starts as a sentence, printable, with a checksum), or not NMEA at all.
// A line the port cut is only known as such to the port.
line_verdict verdict_on(const std::string& line);

// The link's figures since the source was chosen.
struct link_figures {
    long sentences = 0;
    long dropped_checksum = 0;
    long dropped_cut = 0;
    long dropped_not_nmea = 0;
    std::vector<std::string> talkers;  // sorted: "GA", "GL", "GN", "GP", ...
};

// Written by the thread that reads the source, one line at a time; other
// threads get copies of it, which are cheap: a few small vectors.
class receiver_status {
public:
    // A line as the port returns it (no line feed, the carriage return
    // kept) and when it arrived.
    void take_line(const std::string& line, std::chrono::steady_clock::time_point arrived);
    // A line the port cut short, which take_line() will not see whole.
    void count_cut_line();
    // The source changed: everything starts again.
    void restart();

    // One row per satellite, ordered by system and number.
    const std::vector<satellite>& satellites() const { return table; }
    int satellites_used() const;
    const gnss_fix& fix() const { return current_fix; }
    const rmc_fix& last_rmc() const { return rmc; }
    const link_figures& link() const { return figures; }

    // From the first sentence to the first RMC with status A; while waiting,
    // the time waited so far. None before the first sentence.
    std::optional<std::chrono::steady_clock::duration>
    time_to_first_fix(std::chrono::steady_clock::time_point now) const;
    bool has_had_fix() const { return first_fix.has_value(); }
    // Whole sentences in the last whole second before `now`.
    int sentences_per_second(std::chrono::steady_clock::time_point now) const;
    std::optional<std::chrono::steady_clock::duration>
    since_last_sentence(std::chrono::steady_clock::time_point now) const;

    // The satellites of one GSV cycle: one talker (or system) and signal.
    struct sky_group {
        std::string key;
        std::vector<satellite> rows;
    };
    // A GSV cycle under way: the sentences received so far, in order.
    struct gsv_cycle {
        std::string key;
        int sentences;
        int next;
        std::string signal;
        std::vector<satellite> rows;
    };

private:
    void take_sentence(const std::vector<std::string>& fields,
                       std::chrono::steady_clock::time_point arrived);
    void take_gsv(const std::vector<std::string>& fields);
    void take_gsa(const std::vector<std::string>& fields);
    void take_gga(const std::vector<std::string>& fields);
    void take_rmc(const std::vector<std::string>& fields,
                  std::chrono::steady_clock::time_point arrived);
    void count_second(std::chrono::steady_clock::time_point arrived);
    void note_talker(const std::string& talker);
    void rebuild_table();

    std::vector<sky_group> groups;
    std::vector<gsv_cycle> cycles;
    // The satellites named by the GSA sentences of the current burst.
    struct used_satellite {
        gnss_system system;
        int svid;
    };
    std::vector<used_satellite> used;
    std::vector<std::string> gsa_burst;  // talker and system of each GSA in it
    bool last_was_gsa = false;
    gnss_fix current_fix;
    rmc_fix rmc;
    std::vector<satellite> table;
    link_figures figures;

    std::optional<std::chrono::steady_clock::time_point> first_sentence, first_fix,
        last_sentence;
    // Sentences are counted per whole second from the first one on.
    std::chrono::steady_clock::time_point second_started;
    int this_second = 0;
    int last_second = 0;
};
