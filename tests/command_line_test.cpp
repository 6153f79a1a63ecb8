// The command line as both platforms read it: the source it names for the
// receiver, and what it refuses.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main.h"
#include "platform/serial_api.h"

namespace {

// An empty value takes the variable away.
void set_variable(const char* name, const char* value)
{
#ifdef _WIN32
    // On Windows, _putenv_s with an empty value removes the variable, so both branches leave it
    // absent for an empty value.
    _putenv_s(name, value);
#else
    // On POSIX, setenv with an empty value would leave the variable set but empty, so an empty
    // value goes to unsetenv instead.
    if (*value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// One row per command line: the arguments, the request parse_command_line must make of them, the
// port and speed it must name, and the complaint, which is empty unless the line is refused.
struct command_case {
    std::vector<std::string> arguments;
    command_line::request_kind request;
    std::string port;
    unsigned long baud_rate;
    std::string complaint;
};

// The speed every row expects when no valid --baud is taken. This includes the refused rows and
// the rows for --help and --version.
const unsigned long search = find_the_speed;
// A refused --baud quotes the value and then this list. For example, "1200" gives "unsupported
// speed \"1200\" " followed by this text.
const std::string speeds = "(4800, 9600, 19200, 38400, 57600, 115200 or 230400)";

TEST(CommandLine, NamesTheReceiversSourceOrRefuses)
{
    // Clears FIXWATCH_COM5 so the rows' expected empty port holds. The environment test below
    // shows that this variable otherwise supplies a port.
    set_variable("FIXWATCH_COM5", "");
    // A COM port is named by the device it stands for on the platform.
    const std::string com3 = port_device("\\\\.\\COM3");
    // "COM7", "com12" and "\\.\COM12" must all become the same device as the "\\.\" form, so the
    // rows compare against port_device's answer rather than a fixed string.
    const std::string com7 = port_device("\\\\.\\COM7");
    const std::string com12 = port_device("\\\\.\\COM12");
    const command_line::request_kind run = command_line::run;
    const command_line::request_kind refuse = command_line::refuse;
    const command_case cases[] = {
        {{}, run, "", search, ""},
        {{"--port", "/dev/ttyACM0"}, run, "/dev/ttyACM0", search, ""},
        {{"--port", "COM7"}, run, com7, search, ""},
        {{"--port", "com12"}, run, com12, search, ""},
        {{"--port", "\\\\.\\COM12"}, run, com12, search, ""},
        {{"--port", "COMPASS"}, run, "COMPASS", search, ""},
        {{"--port", "gpsd"}, run, "gpsd", search, ""},
        {{"--port", "tcp://127.0.0.1:10110"}, run, "tcp://127.0.0.1:10110", search, ""},
        {{"--baud", "9600"}, run, "", 9600, ""},
        {{"--port", "COM3", "--baud", "115200"}, run, com3, 115200, ""},
        {{"--baud", "230400", "--port", "/dev/serial0"}, run, "/dev/serial0", 230400, ""},
        // --help and --version win wherever they stand, the first of them.
        {{"--help"}, command_line::show_usage, "", search, ""},
        {{"--version"}, command_line::show_version, "", search, ""},
        {{"--help", "--version"}, command_line::show_usage, "", search, ""},
        {{"--version", "--help"}, command_line::show_version, "", search, ""},
        {{"--port", "COM3", "--help"}, command_line::show_usage, "", search, ""},
        {{"COM5", "--version"}, command_line::show_version, "", search, ""},
        {{"--baud", "1234", "--port", "udp://:99999", "--help"}, command_line::show_usage, "",
         search, ""},
        // What is wrong, said once.
        {{"--baud", "1200"}, refuse, "", search, "unsupported speed \"1200\" " + speeds},
        {{"--baud", "9600x"}, refuse, "", search, "unsupported speed \"9600x\" " + speeds},
        {{"--port"}, refuse, "", search, "--port needs a value"},
        {{"--port", ""}, refuse, "", search, "--port needs a value"},
        {{"--baud"}, refuse, "", search, "--baud needs a value"},
        {{"--baud", ""}, refuse, "", search, "--baud needs a value"},
        {{"COM5"}, refuse, "", search, "unexpected argument \"COM5\""},
        {{"--port", "COM3", "--port", "COM4"}, refuse, "", search, "--port is given more than once"},
        {{"--baud", "4800", "--baud", "9600"}, refuse, "", search, "--baud is given more than once"},
        {{"--port", "udp://:99999"}, refuse, "", search,
         "--port \"udp://:99999\": port 99999 is not in 1-65535 (udp://[HOST]:PORT)"},
        {{"--port", "http://example"}, refuse, "", search,
         "--port \"http://example\": no source is named http:// (gpsd://, tcp:// and udp:// are)"},
    };
    for (const command_case& c : cases) {
        const command_line command = parse_command_line(c.arguments);
        // The joined arguments label each expectation, so a failure names the command line that
        // caused it.
        const std::string what = join_command_line(c.arguments);
        EXPECT_EQ(command.request, c.request) << what;
        EXPECT_EQ(command.source.port, c.port) << what;
        EXPECT_EQ(command.source.baud_rate, c.baud_rate) << what;
        EXPECT_EQ(command.complaint, c.complaint) << what;
    }
}

// As command-line tools answer: the reason, then where to find the usage;
// the message box says the same without the program's name.
TEST(CommandLine, RefusalGivesTheReasonAndPointsToHelp)
{
    // --port given twice is refused. refusal_text prefixes "fixwatch: " and ends with a newline,
    // while the box text has neither.
    const command_line command = parse_command_line({"--port", "A", "--port", "B"});
    EXPECT_EQ(refusal_text(command),
              "fixwatch: --port is given more than once\nTry 'fixwatch --help'.\n");
    EXPECT_EQ(box_refusal_text(command),
              "--port is given more than once\nTry 'fixwatch --help'.");
}

// The option names that a usage text lists, each at the start of a line.
std::vector<std::string> listed_options(const std::string& usage)
{
    std::vector<std::string> options;
    std::istringstream lines(usage);
    std::string line;
    // A line counts only when it is indented (start > 0) and its first word begins with "--". The
    // option runs to the next space, so "  --port PORT" gives "--port". With no space after it,
    // find returns npos and substr takes the rest of the line.
    while (std::getline(lines, line)) {
        const std::string::size_type start = line.find_first_not_of(' ');
        if (start != std::string::npos && start > 0 && line.compare(start, 2, "--") == 0)
            options.push_back(line.substr(start, line.find(' ', start) - start));
    }
    return options;
}

// The message box's usage is short and without the paths of another
// system, and lists the options the terminal's does.
TEST(CommandLine, MessageBoxUsageListsTheSameOptionsShortly)
{
    const std::string box = box_usage_text();
    // The box must list the same options in the same order as the terminal's usage, and the second
    // check pins that order to exactly these four.
    EXPECT_EQ(listed_options(box), listed_options(usage_text()));
    EXPECT_EQ(listed_options(box), (std::vector<std::string>{"--port", "--baud", "--help", "--version"}));
    EXPECT_EQ(box.find("/dev/"), std::string::npos) << box;
    EXPECT_EQ(box.find("/usr/"), std::string::npos) << box;
    // At most 16 line breaks keep the box's text short.
    EXPECT_LE(std::count(box.begin(), box.end(), '\n'), 16) << box;
    // Each text must appear verbatim, including the line break inside the menu description.
    for (const char* words : {"Receiver menu: Automatic, the ports by name,\nOther source..., Speed.",
                              "gpsd://", "tcp://", "udp://", "Start menu"})
        EXPECT_NE(box.find(words), std::string::npos) << words;
    EXPECT_EQ(box.find("FIXWATCH_"), std::string::npos) << box;
    EXPECT_EQ(box.find("Linux"), std::string::npos) << box;
}

TEST(CommandLine, PortFromTheEnvironmentUnlessOneIsNamed)
{
    // With FIXWATCH_COM5 set, an empty command line names COM5's device, but an explicit --port
    // wins over the variable.
    set_variable("FIXWATCH_COM5", "/dev/ttyUSB3");
    EXPECT_EQ(parse_command_line({}).source.port, port_device("\\\\.\\COM5"));
    EXPECT_EQ(parse_command_line({"--port", "/dev/rfcomm0"}).source.port, "/dev/rfcomm0");
    // Clears the variable again so later tests get no port from the environment.
    set_variable("FIXWATCH_COM5", "");
}

TEST(CommandLine, SplitsAsJoined)
{
    // Each list must come back unchanged after joining and splitting. This includes an argument
    // holding a space and an empty argument, which the joined text must preserve.
    const std::vector<std::string> cases[] = {
        {},
        {"--port", "COM7"},
        {"--port", "\\\\.\\COM12", "--baud", "9600"},
        {"--port", "/dev/serial/by-id/usb-GNSS receiver-if00"},
        {"--port", ""},
    };
    for (const std::vector<std::string>& arguments : cases)
        EXPECT_EQ(split_command_line(join_command_line(arguments)), arguments)
            << join_command_line(arguments);
    // Tabs and runs of spaces separate arguments, and the double quotes around an argument holding
    // a space are dropped.
    EXPECT_EQ(split_command_line("  --port\t\"COM 7\"  "),
              (std::vector<std::string>{"--port", "COM 7"}));
}

}  // namespace
