/*
 * Works out which receiver the window reads at start and applies menu choices to it, keeping the
 * remembered settings in step. choose_starting_receiver lays the command-line choice over the
 * loaded settings and drops a remembered serial port the port list lacks. choose_port and
 * choose_speed change one part and copy the whole choice into the remembered settings. COM names
 * are compared and opened through port_name_of, so differently written names of one port match,
 * and source_of and source_in_use turn the choice into what the reader is given and what the About
 * box says.
 */
#include "receiver_choice.h"

#include <algorithm>
#include <cctype>

#include "net/network_name.h"
#include "platform/serial_api.h"

namespace {

const char com_prefix[] = "\\\\.\\COM";

// Up to six digits and nothing else, so "COM" followed by nothing, a sign or a letter is not a COM
// port and keeps its own name.
bool is_port_number(const std::string& text)
{
    const std::size_t longest = 6;
    return !text.empty() && text.size() <= longest &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

std::string upper_case(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return text;
}

std::string at_speed(unsigned long baud)
{
    return " at " + std::to_string(baud) + " baud";
}

// What is remembered is the choice as a whole, so that the next start shows
// what the menu showed last.
void remember(const receiver_choice& choice, settings& remembered)
{
    remembered.port = choice.port;
    remembered.baud = choice.baud;
    if (is_network_source(choice.port))
        remember_source(remembered, choice.port);
}

}  // namespace

bool operator==(const receiver_choice& a, const receiver_choice& b)
{
    return a.port == b.port && a.baud == b.baud;
}

std::string port_name_of(const std::string& name)
{
    // The device prefix is stripped before upper-casing, so "\\.\com12" and "com12" both become
    // "COM12" and come out identical; any name that is not COM plus digits is returned untouched,
    // case and prefix included.
    const std::string bare = name.compare(0, 4, "\\\\.\\") == 0 ? name.substr(4) : name;
    const std::string upper = upper_case(bare);
    if (upper.compare(0, 3, "COM") == 0 && is_port_number(upper.substr(3)))
        return com_prefix + upper.substr(3);
    return name;
}

bool is_listed(const std::string& port, const std::vector<serial_port_entry>& ports)
{
    return std::any_of(ports.begin(), ports.end(), [&](const serial_port_entry& entry) {
        // Both sides are normalised, so "com3" in the settings matches a listed "COM3".
        return port_name_of(entry.name) == port_name_of(port);
    });
}

starting_receiver choose_starting_receiver(const receiver_choice& named,
                                           const loaded_settings& loaded,
                                           const std::vector<serial_port_entry>& ports)
{
    starting_receiver start;
    start.remembered = loaded.values;
    start.note = loaded.problem;
    start.choice.port = loaded.values.port;
    start.choice.baud = loaded.values.baud;
    if (!named.port.empty()) {
        start.choice.port = named.port;
        if (is_network_source(named.port)) {
            remember_source(start.remembered, named.port);
            // Set only when adding the named network source left the recent list different from
            // what was loaded.
            start.remembered_changed = start.remembered.recent != loaded.values.recent;
        }
    } else if (!start.choice.port.empty() && !is_network_source(start.choice.port) &&
               !is_listed(start.choice.port, ports)) {
        // A gone serial port is appended to any settings problem with "; ", so both are said once.
        const std::string gone = "the port chosen last, " + start.choice.port +
                                 ", is not there; looking for the receiver";
        start.note = start.note.empty() ? gone : start.note + "; " + gone;
        // Only this run's choice is cleared; `start.remembered` still holds the old port until the
        // user chooses again.
        start.choice.port.clear();
    }
    // The speed is applied apart from the port, so naming only a speed keeps the remembered port.
    if (named.baud != find_the_speed)
        start.choice.baud = named.baud;
    return start;
}

void choose_port(receiver_choice& choice, settings& remembered, const std::string& port)
{
    choice.port = port;
    remember(choice, remembered);
}

void choose_speed(receiver_choice& choice, settings& remembered, unsigned long baud)
{
    choice.baud = baud;
    remember(choice, remembered);
}

std::string chosen_source_problem(const std::string& name)
{
    if (name.find_first_not_of(" \t") == std::string::npos)
        return "type the name of a port or of a network source";
    return source_name_problem(name);
}

gps_source source_of(const receiver_choice& choice, const std::string& searched)
{
    // An empty port means the search, which starts from `searched`; otherwise the prefixed COM
    // form goes to port_device.
    const std::string port =
        choice.port.empty() ? searched : port_device(port_name_of(choice.port));
    return gps_source{port, choice.baud};
}

std::string source_in_use(const receiver_choice& choice, const gps_device& latest)
{
    // A network source is shown by its name alone, without a speed.
    if (is_network_source(choice.port))
        return "Reading " + choice.port;
    const std::string speed = choice.baud == find_the_speed ? "" : at_speed(choice.baud);
    // A connected reader's own label and line speed win, since the chosen speed may be
    // find_the_speed.
    if (latest.connected && !latest.source_label.empty())
        return "Reading " + latest.source_label + at_speed(latest.line_speed);
    if (choice.port.empty())
        return "Looking for the receiver" + speed;
    return "Waiting for " + choice.port + speed;
}
