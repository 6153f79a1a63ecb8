// The names of the network sources a receiver can be read from, beside
// serial devices:
//   gpsd                        the GPS daemon on this machine
//   gpsd://[HOST][:PORT][/DEV]  the GPS daemon (port 2947), one of its devices
//   tcp://HOST:PORT             NMEA 0183 text from a TCP server
//   udp://[HOST]:PORT           NMEA 0183 datagrams to this machine; HOST is
//                               the local address to listen on, all if none
// An IPv6 address is written in brackets: tcp://[::1]:10110.
#pragma once

#include <string>

enum class network_kind { gpsd, tcp, udp };

struct network_name {
    network_kind kind;
    std::string host;     // empty: for udp, every local address
    std::string port;     // a decimal number
    std::string device;   // gpsd only; empty: every device of the daemon
    std::string problem;  // why the name cannot be used; empty when it can
};

// True for "gpsd" and names that begin with gpsd://, tcp:// or udp://.
bool is_network_source(const std::string& port_name);

// The parts of a name for which is_network_source holds.
network_name parse_network_name(const std::string& port_name);

// Why `port_name` cannot name a source, or "" when it can: a network name
// without its host or port, or with a port outside 1-65535, or a scheme
// other than gpsd://, tcp:// and udp://. A device path always can: whether
// the device, or a network source's host, is there is found only by opening
// it, and it may come later. The command line and the choice of a source in
// the window ask alike.
std::string source_name_problem(const std::string& port_name);
