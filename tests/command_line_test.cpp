// The command line as both platforms read it: the source it names for the
// receiver, and what it refuses.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main.h"

namespace {

// An empty value takes the variable away.
void set_variable(const char* name, const char* value)
{
#ifdef _WIN32
    _putenv_s(name, value);
#else
    if (*value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

struct command_case {
    std::vector<std::string> arguments;
    command_line::request_kind request;
    std::string port;
    unsigned long baud_rate;
    std::string complaint;
};

const unsigned long search = find_the_speed;

const command_case command_cases[] = {
    {{}, command_line::run, "", search, ""},
    {{"--port", "/dev/ttyACM0"}, command_line::run, "/dev/ttyACM0", search, ""},
    {{"--port", "COM7"}, command_line::run, "\\\\.\\COM7", search, ""},
    {{"--port", "com12"}, command_line::run, "\\\\.\\COM12", search, ""},
    {{"--port", "\\\\.\\COM12"}, command_line::run, "\\\\.\\COM12", search, ""},
    {{"--port", "COMPASS"}, command_line::run, "COMPASS", search, ""},
    {{"--baud", "9600"}, command_line::run, "", 9600, ""},
    {{"--port", "COM3", "--baud", "115200"}, command_line::run, "\\\\.\\COM3", 115200, ""},
    {{"--baud", "230400", "--port", "/dev/serial0"}, command_line::run, "/dev/serial0", 230400, ""},
    {{"--help"}, command_line::show_usage, "", search, ""},
    {{"--version"}, command_line::show_version, "", search, ""},
    {{"--baud", "1200"}, command_line::refuse, "", search, "unsupported speed \"1200\""},
    {{"--baud", "9600x"}, command_line::refuse, "", search, "unsupported speed \"9600x\""},
    {{"--port"}, command_line::refuse, "", search, "--port needs a value"},
    {{"--port", ""}, command_line::refuse, "", search, "--port needs a value"},
    {{"--baud"}, command_line::refuse, "", search, "--baud needs a value"},
    {{"COM5"}, command_line::refuse, "", search, "unexpected argument \"COM5\""},
    {{"--help", "--version"}, command_line::refuse, "", search, "unexpected argument \"--help\""},
};

TEST(CommandLine, NamesTheReceiversSourceOrRefuses)
{
    set_variable("FIXWATCH_COM5", "");
    for (const command_case& c : command_cases) {
        const command_line command = parse_command_line(c.arguments);
        const std::string what = join_command_line(c.arguments);
        EXPECT_EQ(command.request, c.request) << what;
        EXPECT_EQ(command.source.port, c.port) << what;
        EXPECT_EQ(command.source.baud_rate, c.baud_rate) << what;
        EXPECT_EQ(command.complaint, c.complaint) << what;
    }
}

TEST(CommandLine, PortFromTheEnvironmentUnlessOneIsNamed)
{
    set_variable("FIXWATCH_COM5", "/dev/ttyUSB3");
    EXPECT_EQ(parse_command_line({}).source.port, "\\\\.\\COM5");
    EXPECT_EQ(parse_command_line({"--port", "/dev/rfcomm0"}).source.port, "/dev/rfcomm0");
    set_variable("FIXWATCH_COM5", "");
}

TEST(CommandLine, SplitsAsJoined)
{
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
    EXPECT_EQ(split_command_line("  --port\t\"COM 7\"  "),
              (std::vector<std::string>{"--port", "COM 7"}));
}

}  // namespace
