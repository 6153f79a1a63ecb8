// The search for a receiver on Windows: COM5, the port Fixwatch has always
// read, then every port the system lists. A USB receiver gets whatever
// number Windows hands out, and a Bluetooth one an outgoing port beside an
// incoming one that never talks, so COM5 is rarely it.
#include "platform/receiver_candidates.h"

#include "platform/port_list_win32.h"

namespace {

const char first_port[] = "COM5";
// The form that reaches every COM port: the bare name reaches COM1 to COM9
// only.
const char device_prefix[] = "\\\\.\\";

}  // namespace

// COM5 is tried whether a list holds it or not: a port mapped by a link
// alone (Wine's dosdevices) is in none, and a COM5 that is not there fails
// to open at once, which the search passes over without naming it.
std::vector<std::string> receiver_candidates(const std::vector<serial_port_entry>& ports)
{
    std::vector<std::string> names = {device_prefix + std::string(first_port)};
    for (const serial_port_entry& port : ports)
        if (port.searched && port.name != first_port)
            names.push_back(device_prefix + port.name);
    return names;
}

std::vector<std::string> receiver_candidates()
{
    return receiver_candidates(list_serial_ports());
}

const char no_receiver_port[] =
    "no serial port found: plug the receiver in, or pair it in the Bluetooth settings, "
    "or choose its source in the Receiver menu";
