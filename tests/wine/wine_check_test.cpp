// fixwatch-check.exe under Wine, a console program: the receiver is a
// pseudo-terminal on the host fed by the test and mapped to a COM port of the
// prefix. Its exit status with a fix, without one and on a silent line, its
// refusal of a wrong command line, and its JSON lines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "com_port_link.h"
#include "pty_receiver.h"
#include "sentence_feeder.h"
#include "sentences.h"
#include "started_program.h"
#include "wine_program.h"

namespace {

// COM1 to COM4 are the machine's own; the window's tests use COM5 and COM7.
const int check_com_port = 9;
const std::string check_port = "COM" + std::to_string(check_com_port);

// The program's output as the host reads it: the C runtime ends Windows
// text lines with CR LF.
std::string without_carriage_returns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

struct check_run {
    int exit_code;
    std::string out;
    std::string err;
};

check_run run_check(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {wine, FIXWATCH_CHECK_EXE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    started_program program{child_command(command)};
    const int exit_code = program.exit_code();
    return {exit_code, without_carriage_returns(program.out()),
            without_carriage_returns(program.err())};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const std::string searching = checked("GPRMC,123519.000,V,,,,,,,230394,,,N");

TEST(WineCheck, ExitsWith0OnAFix1WithoutOneAnd3OnASilentLine)
{
    struct line_case {
        std::string sentence;  // none: a silent line
        int exit_code;
        std::string verdict;
    };
    const line_case cases[] = {
        {worked_example, 0, "Verdict:       the receiver has a fix\n"},
        {searching, 1, "Verdict:       NMEA arrives, but no fix\n"},
        {"", 3, "Verdict:       no NMEA\n"},
    };
    for (const line_case& c : cases) {
        pty_receiver silent;
        std::unique_ptr<sentence_feeder> feeder;
        if (!c.sentence.empty())
            feeder = std::make_unique<sentence_feeder>(c.sentence);
        const com_port_link port(check_com_port, feeder ? feeder->path() : silent.path());
        const check_run run = run_check({"--port", check_port, "--seconds", "2"});
        EXPECT_EQ(run.exit_code, c.exit_code) << c.sentence << "\n" << run.out << run.err;
        EXPECT_TRUE(contains(run.out, "Receiver:      " + check_port + "\n")) << run.out;
        EXPECT_TRUE(contains(run.out, c.verdict)) << run.out;
        // It names itself, and the port as the user named it.
        EXPECT_TRUE(contains(run.err, "fixwatch-check: " + check_port + ": opened\n")) << run.err;
    }
}

TEST(WineCheck, RefusesAWrongCommandLineWithTheReason)
{
    struct refusal_case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const refusal_case cases[] = {
        {{"--port", "COM3", "--port", "COM4"}, "--port is given more than once"},
        {{"--port", "udp://:99999"},
         "--port \"udp://:99999\": port 99999 is not in 1-65535 (udp://[HOST]:PORT)"},
    };
    for (const refusal_case& c : cases) {
        const check_run run = run_check(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.reason;
        EXPECT_EQ(run.out, "") << c.reason;
        EXPECT_EQ(run.err, "fixwatch-check: " + c.reason + "\nTry 'fixwatch-check --help'.\n");
    }
}

TEST(WineCheck, PrintsTheFixAsJsonLines)
{
    sentence_feeder feeder(worked_example);
    const com_port_link port(check_com_port, feeder.path());
    const check_run run = run_check({"--port", check_port, "--seconds", "2", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first;
    ASSERT_TRUE(std::getline(lines, first)) << run.err;
    const nlohmann::json object = nlohmann::json::parse(first);
    // The century is 20, as the dashboard reads the year.
    EXPECT_EQ(object["time"], "2094-03-23T12:35:19.000Z");
    EXPECT_EQ(object["status"], "active");
    EXPECT_NEAR(object["lat"].get<double>(), 48.1173, 1e-6);
    EXPECT_NEAR(object["lon"].get<double>(), 11.516667, 1e-6);
    for (const char* key : {"fix", "used", "seen", "hdop", "pdop", "vdop", "alt", "ttff"})
        EXPECT_TRUE(object.contains(key)) << key;
    EXPECT_TRUE(object["satellites"].is_array());
}

}  // namespace
