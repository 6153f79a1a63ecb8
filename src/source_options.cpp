#include "source_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "net/network_name.h"
#include "platform/serial_api.h"

namespace {

const char com_prefix[] = "\\\\.\\COM";
const char com5_variable[] = "FIXWATCH_COM5";

bool is_number(const std::string& text)
{
    return !text.empty() && text.size() <= 6 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

bool is_receiver_speed(const std::string& text)
{
    return is_number(text) &&
           std::find(std::begin(receiver_speeds), std::end(receiver_speeds),
                     std::strtoul(text.c_str(), nullptr, 10)) != std::end(receiver_speeds);
}

// "4800, 9600, ... or 230400", slowest first.
std::string speed_list()
{
    std::vector<unsigned long> speeds(std::begin(receiver_speeds), std::end(receiver_speeds));
    std::sort(speeds.begin(), speeds.end());
    std::string list;
    for (unsigned long speed : speeds)
        list += (list.empty() ? "" : speed == speeds.back() ? " or " : ", ") + std::to_string(speed);
    return list;
}

// Why the value of a source option cannot be used, or "" when it can.
std::string value_problem(const std::string& option, const std::string& value)
{
    if (option == "--baud")
        return is_receiver_speed(value) ? ""
                                        : "unsupported speed \"" + value + "\" (" + speed_list() + ")";
    const std::string problem = source_name_problem(value);
    return problem.empty() ? "" : "--port \"" + value + "\": " + problem;
}

}  // namespace

// "COM12", "com12" and "\\.\COM12" are all "\\.\COM12", the form that
// reaches every COM port (the bare name only reaches COM1 to COM9); any
// other name is a device path and stays as it is.
std::string port_name_of(const std::string& name)
{
    const std::string bare = name.compare(0, 4, "\\\\.\\") == 0 ? name.substr(4) : name;
    std::string upper = bare;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    if (upper.compare(0, 3, "COM") == 0 && is_number(upper.substr(3)))
        return com_prefix + upper.substr(3);
    return name;
}

gps_source default_source()
{
    const char* mapped = std::getenv(com5_variable);
    return {mapped && *mapped ? port_device(std::string(com_prefix) + "5") : "", find_the_speed};
}

bool is_source_option(const std::string& argument)
{
    return argument == "--port" || argument == "--baud";
}

std::string take_source_option(const std::vector<std::string>& arguments, std::size_t& i,
                               std::vector<std::string>& given, gps_source& source)
{
    const std::string& option = arguments[i];
    if (i + 1 == arguments.size() || arguments[i + 1].empty())
        return option + " needs a value";
    if (std::find(given.begin(), given.end(), option) != given.end())
        return option + " is given more than once";
    given.push_back(option);
    const std::string& value = arguments[++i];
    const std::string problem = value_problem(option, value);
    if (!problem.empty())
        return problem;
    if (option == "--port")
        source.port = port_device(port_name_of(value));
    else
        source.baud_rate = std::strtoul(value.c_str(), nullptr, 10);
    return "";
}
