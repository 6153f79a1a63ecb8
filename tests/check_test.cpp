// fixwatch-check from the outside, as a user runs it in a terminal: its
// answers to its command line, and its exit status, report and JSON lines
// on the simulated receiver, on a silent line and on a port that is not
// there.
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "nmea.h"
#include "pty_receiver.h"
#include "simulator_process.h"
#include "started_program.h"

namespace {

// FIXWATCH_CHECK is the path of the program under test, fixed when the test is built.
const std::string check = FIXWATCH_CHECK;

std::string refused(const std::string& reason)
{
    // The whole of what a refused command line leaves on standard error: the program's name, the
    // reason, and a pointer to --help.
    return "fixwatch-check: " + reason + "\nTry 'fixwatch-check --help'.\n";
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text)
{
    // A final newline yields no empty last line, so "a\nb\n" gives two lines.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// out is compared only over its own length, so a case can give just the usage line's start; err
// must match in full.
struct usage_case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string out;  // its start
    std::string err;  // all of it
};

TEST(Check, AnswersHelpAndVersionAnywhereAndRefusesAWrongCommandLineWithTheReason)
{
    const std::string usage =
        "usage: fixwatch-check [--port NAME] [--baud N] [--seconds S] [--json]\n";
    const std::string version = "fixwatch-check " FIXWATCH_VERSION "\n";
    const std::string speeds = "(4800, 9600, 19200, 38400, 57600, 115200 or 230400)";
    const std::string seconds_needed = ": a whole number of seconds from 1 to 86400 is needed";
    // Help and version answer wherever they stand, even after an argument that would be refused;
    // with --help before --version, the usage answers. Each refusal exits with 2, and the refusal
    // for --port "" and --baud "" is the same as for a missing value.
    const usage_case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"--version"}, 0, version, ""},
        {{"--port", "COM3", "--version"}, 0, version, ""},
        {{"--bogus", "--help"}, 0, usage, ""},
        {{"--seconds", "0", "--help", "--version"}, 0, usage, ""},
        {{"--verbose"}, 2, "", refused("unexpected argument \"--verbose\"")},
        {{"COM5"}, 2, "", refused("unexpected argument \"COM5\"")},
        {{"--port"}, 2, "", refused("--port needs a value")},
        {{"--port", ""}, 2, "", refused("--port needs a value")},
        {{"--baud", "4801"}, 2, "", refused("unsupported speed \"4801\" " + speeds)},
        {{"--baud", ""}, 2, "", refused("--baud needs a value")},
        // A name that can never be a source is refused as fixwatch refuses it.
        {{"--port", "udp://:99999"},
         2,
         "",
         refused("--port \"udp://:99999\": port 99999 is not in 1-65535 (udp://[HOST]:PORT)")},
        {{"--port", "tcp://127.0.0.1"},
         2,
         "",
         refused("--port \"tcp://127.0.0.1\": no port given (tcp://HOST:PORT)")},
        {{"--port", "http://example"},
         2,
         "",
         refused("--port \"http://example\": no source is named http:// "
                 "(gpsd://, tcp:// and udp:// are)")},
        {{"--seconds"}, 2, "", refused("--seconds needs a value")},
        {{"--seconds", "0"}, 2, "", refused("--seconds \"0\"" + seconds_needed)},
        {{"--seconds", "ten"}, 2, "", refused("--seconds \"ten\"" + seconds_needed)},
        {{"--seconds", "86401"}, 2, "", refused("--seconds \"86401\"" + seconds_needed)},
        {{"--seconds", "-5"}, 2, "", refused("--seconds \"-5\"" + seconds_needed)},
        {{"--port", "/dev/ttyUSB0", "--port", "/dev/ttyUSB1"},
         2,
         "",
         refused("--port is given more than once")},
        {{"--baud", "4800", "--baud", "9600"}, 2, "", refused("--baud is given more than once")},
        {{"--seconds", "5", "--json", "--seconds", "6"},
         2,
         "",
         refused("--seconds is given more than once")},
        {{"--json", "--json"}, 2, "", refused("--json is given more than once")},
    };
    for (const usage_case& c : cases) {
        std::vector<std::string> command = {check};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        started_program program{child_command(command)};
        // Collects the arguments so that a failing expectation names its case.
        std::string what;
        for (const std::string& argument : c.arguments)
            what += " " + argument;
        EXPECT_EQ(program.exit_code(), c.exit_code) << what;
        EXPECT_EQ(program.out().compare(0, c.out.size(), c.out), 0)
            << what << ": " << program.out();
        // A refused command line must write nothing at all to standard output.
        if (c.exit_code == 2) {
            EXPECT_EQ(program.out(), "") << what;
        }
        EXPECT_EQ(program.err(), c.err) << what;
    }
}

TEST(Check, SaysNoNmeaWithExitStatus3WhenNoSentenceComes)
{
    // A pseudo-terminal nobody writes to, so the check opens a line that stays silent.
    pty_receiver silent;
    // /dev/null is not a folder, so nothing below it can ever be opened.
    const std::string missing = "/dev/null/fixwatch-no-receiver";
    struct silent_case {
        std::string port;
        std::string state;
    };
    // An open silent line and a port that cannot be opened both end with status 3, no Fix line and
    // zero sentences; only the State line tells them apart.
    const silent_case cases[] = {
        {silent.path(), "opened"},
        {missing, "cannot open"},
    };
    for (const silent_case& c : cases) {
        // One second keeps the test short; the report must then count "0 in 1 s".
        started_program program{child_command({check, "--port", c.port, "--seconds", "1"})};
        EXPECT_EQ(program.exit_code(), 3) << c.port;
        const std::string report = program.out();
        EXPECT_TRUE(contains(report, "Receiver:      " + c.port + "\n")) << report;
        EXPECT_TRUE(contains(report, "State:         " + c.state)) << report;
        EXPECT_TRUE(contains(report, "Sentences:     0 in 1 s")) << report;
        EXPECT_TRUE(contains(report, "Verdict:       no NMEA\n")) << report;
        EXPECT_FALSE(contains(report, "Fix:")) << report;
    }
}

// The simulator starts cold: a check that ends within its cold start finds
// NMEA without a fix; one that ends after it finds the fix.
TEST(Check, FindsNoFixDuringTheColdStartThenTheFixAndItsSatellites)
{
    simulator_process simulator({});
    // A quarter of the cold start, rounded down, so the first check ends while the simulator still
    // sends status V; were cold_start_seconds 40, it would run 10 s.
    const std::string cold_seconds = std::to_string(cold_start_seconds / 4);
    // Ends a few seconds after the cold start, however long the first check
    // took to start.
    const std::string past_cold_start = std::to_string(cold_start_seconds + 2);

    started_program cold{
        child_command({check, "--port", simulator.link(), "--seconds", cold_seconds})};
    // Status 1 is the verdict of NMEA without a fix, beside 0 for a fix and 3 for no NMEA.
    EXPECT_EQ(cold.exit_code(), 1);
    const std::string cold_report = cold.out();
    EXPECT_TRUE(contains(cold_report, "Receiver:      " + simulator.link() + "\n")) << cold_report;
    // No --baud is given, so the speed must have been searched for and found at 4800.
    EXPECT_TRUE(contains(cold_report, "Speed:         4800 baud (found)\n")) << cold_report;
    EXPECT_TRUE(contains(cold_report, "Fix:           none")) << cold_report;
    EXPECT_TRUE(contains(cold_report, "not valid (status V)")) << cold_report;
    EXPECT_TRUE(contains(cold_report, "Time to fix:   none yet, waited")) << cold_report;
    EXPECT_TRUE(contains(cold_report, "Verdict:       NMEA arrives, but no fix\n")) << cold_report;

    started_program fixed{
        child_command({check, "--port", simulator.link(), "--seconds", past_cold_start})};
    EXPECT_EQ(fixed.exit_code(), 0);
    const std::string report = fixed.out();
    // Values the simulator sends once it has its fix; for Dropped only the line's presence is
    // checked, not its count.
    for (const char* line : {"Fix:           3D, quality GPS\n", "valid (status A)",
                             "DOP:           HDOP 0.9  PDOP 1.8  VDOP 1.5\n",
                             "Altitude:      12.3 m\n", "Talkers:       GA GB GL GP\n",
                             "Dropped:       ", "Verdict:       the receiver has a fix\n"})
        EXPECT_TRUE(contains(report, line)) << line << " in\n" << report;
    // Each system name is padded by two spaces on both sides, so a name is matched only as a whole
    // column.
    for (const char* system : {"  GPS  ", "  Galileo  ", "  BeiDou  ", "  GLONASS  "})
        EXPECT_TRUE(contains(report, system)) << system << " in\n" << report;
}

// With --json, each position sentence gives one JSON object on a line of its
// own, with every key whether or not the receiver sent it.
TEST(Check, PrintsOneJsonObjectPerPositionSentence)
{
    simulator_process simulator({});
    started_program program{child_command({check, "--port", simulator.link(), "--seconds",
                                           std::to_string(cold_start_seconds + 4), "--json"})};
    EXPECT_EQ(program.exit_code(), 0);
    const std::vector<std::string> lines = lines_of(program.out());
    ASSERT_FALSE(lines.empty());
    // Each object must carry exactly these thirteen keys, whatever the receiver sent, and each
    // satellite exactly six.
    const char* const keys[] = {"time", "status", "lat",  "lon", "fix",  "used",      "seen",
                                "hdop", "pdop",   "vdop", "alt", "ttff", "satellites"};
    const char* const satellite_keys[] = {"gnssid", "svid", "el", "az", "ss", "used"};
    for (const std::string& line : lines) {
        const nlohmann::json object = nlohmann::json::parse(line);
        ASSERT_TRUE(object.is_object()) << line;
        for (const char* key : keys)
            EXPECT_TRUE(object.contains(key)) << key << " in " << line;
        // Equal counts rule out keys beyond the expected ones.
        EXPECT_EQ(object.size(), std::size(keys)) << line;
        for (const nlohmann::json& satellite : object["satellites"]) {
            for (const char* key : satellite_keys)
                EXPECT_TRUE(satellite.contains(key)) << key << " in " << line;
            EXPECT_EQ(satellite.size(), std::size(satellite_keys)) << line;
        }
    }
    // The first object comes during the cold start, so it has no fix and a null time to fix; the
    // last comes after it, with a fix, a numeric ttff and at least one satellite.
    const nlohmann::json first = nlohmann::json::parse(lines.front());
    EXPECT_EQ(first["status"], "invalid");
    EXPECT_EQ(first["fix"], "none");
    EXPECT_TRUE(first["ttff"].is_null());
    const nlohmann::json last = nlohmann::json::parse(lines.back());
    EXPECT_EQ(last["status"], "active");
    EXPECT_EQ(last["fix"], "3d");
    EXPECT_TRUE(last["ttff"].is_number());
    EXPECT_GT(last["satellites"].size(), 0u);
}

}  // namespace
