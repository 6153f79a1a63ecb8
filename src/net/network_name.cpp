#include "net/network_name.h"

#include <cstdlib>

namespace {

const char daemon_port[] = "2947";
const char daemon_host[] = "localhost";

struct scheme {
    const char* prefix;
    network_kind kind;
};

const scheme schemes[] = {
    {"gpsd://", network_kind::gpsd},
    {"tcp://", network_kind::tcp},
    {"udp://", network_kind::udp},
};

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool is_decimal(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool valid_port(const std::string& port)
{
    // The length test comes before atoi, so a long digit string never reaches it: "123456" fails
    // on length, and "70000" passes it but is above 65535.
    return is_decimal(port) && port.size() <= 5 && std::atoi(port.c_str()) >= 1 &&
           std::atoi(port.c_str()) <= 65535;
}

// What is wrong with a port given as `port`.
std::string port_problem(const std::string& port)
{
    // An empty port is not decimal, so it would read as "\"\" is not a port number"; check reports
    // it as missing before this is reached.
    if (is_decimal(port))
        return "port " + port + " is not in 1-65535";
    return "\"" + port + "\" is not a port number";
}

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT" into host and port (empty
// when not given); false when the brackets do not close or something other
// than a port follows them.
bool split_host_and_port(const std::string& text, std::string& host, std::string& port,
                         bool& port_given)
{
    std::string::size_type host_end;
    if (starts_with(text, "[")) {
        const std::string::size_type close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        host_end = close + 1;
        // "[::1]:10110" gives host "::1" and port "10110"; "[::1]x" is refused.
        if (host_end < text.size() && text[host_end] != ':')
            return false;
    } else {
        // The first colon splits, so an unbracketed "::1:80" gives an empty host and port ":1:80",
        // which check rejects.
        host_end = text.find(':');
        host = text.substr(0, host_end);
    }
    // find gives npos when there is no colon, which is not below the size, so no port is given and
    // the port stays empty.
    port_given = host_end < text.size();
    port = port_given ? text.substr(host_end + 1) : "";
    return true;
}

std::string usage(network_kind kind)
{
    switch (kind) {
    case network_kind::gpsd:
        return "gpsd://HOST[:PORT][/DEVICE]";
    case network_kind::tcp:
        return "tcp://HOST:PORT";
    default:
        return "udp://[HOST]:PORT";
    }
}

// Fills in the defaults and says what is missing or wrong.
void check(network_name& name, bool port_given)
{
    if (name.kind == network_kind::gpsd) {
        if (name.host.empty())
            name.host = daemon_host;
        if (!port_given)
            name.port = daemon_port;
    }
    // Only tcp needs a host; udp without one listens on every local address. When a tcp host is
    // missing, its port is not checked.
    if (name.kind == network_kind::tcp && name.host.empty())
        name.problem = "no host given";
    else if (!valid_port(name.port))
        name.problem = name.port.empty() ? "no port given" : port_problem(name.port);
    if (!name.problem.empty())
        name.problem += " (" + usage(name.kind) + ")";
}

}  // namespace

bool is_network_source(const std::string& port_name)
{
    if (port_name == "gpsd")
        return true;
    for (const scheme& entry : schemes)
        if (starts_with(port_name, entry.prefix))
            return true;
    return false;
}

network_name parse_network_name(const std::string& port_name)
{
    // The host and port defaults matter only for gpsd; for tcp and udp, split_host_and_port
    // overwrites both.
    network_name name{network_kind::gpsd, daemon_host, daemon_port, "", ""};
    if (port_name == "gpsd")
        return name;
    std::string rest;
    for (const scheme& entry : schemes) {
        if (starts_with(port_name, entry.prefix)) {
            name.kind = entry.kind;
            rest = port_name.substr(std::string(entry.prefix).size());
        }
    }
    if (name.kind == network_kind::gpsd) {
        const std::string::size_type slash = rest.find('/');
        if (slash != std::string::npos) {
            name.device = rest.substr(slash);
            rest.erase(slash);
        }
    }
    bool port_given = false;
    if (!split_host_and_port(rest, name.host, name.port, port_given)) {
        name.problem = "the host's brackets do not close (" + usage(name.kind) + ")";
        return name;
    }
    check(name, port_given);
    return name;
}

std::string source_name_problem(const std::string& port_name)
{
    if (is_network_source(port_name))
        return parse_network_name(port_name).problem;
    const std::string::size_type scheme_end = port_name.find("://");
    if (scheme_end != std::string::npos)
        return "no source is named " + port_name.substr(0, scheme_end + 3) +
               " (gpsd://, tcp:// and udp:// are)";
    // Any other name, a device path included, is accepted here.
    return "";
}
