#include "source_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {

const char com_prefix[] = "\\\\.\\COM";
const char com5_variable[] = "FIXWATCH_COM5";

bool is_number(const std::string& text)
{
    return !text.empty() && text.size() <= 6 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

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

bool is_receiver_speed(const std::string& text)
{
    return is_number(text) &&
           std::find(std::begin(receiver_speeds), std::end(receiver_speeds),
                     std::strtoul(text.c_str(), nullptr, 10)) != std::end(receiver_speeds);
}

}  // namespace

gps_source default_source()
{
    const char* mapped = std::getenv(com5_variable);
    return {mapped && *mapped ? std::string(com_prefix) + "5" : "", find_the_speed};
}

bool is_source_option(const std::string& argument)
{
    return argument == "--port" || argument == "--baud";
}

std::string take_source_option(const std::vector<std::string>& arguments, std::size_t& i,
                               gps_source& source)
{
    const std::string& option = arguments[i];
    const bool has_value = i + 1 < arguments.size();
    if (option == "--port" && has_value && !arguments[i + 1].empty()) {
        source.port = port_name_of(arguments[++i]);
    } else if (option == "--baud" && has_value) {
        if (!is_receiver_speed(arguments[++i]))
            return "unsupported speed \"" + arguments[i] + "\"";
        source.baud_rate = std::strtoul(arguments[i].c_str(), nullptr, 10);
    } else {
        return option + " needs a value";
    }
    return "";
}
