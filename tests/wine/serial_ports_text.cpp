// serial_ports_text: the serial ports of the Wine prefix as the program lists
// them, one "NAME<TAB>LABEL" line each, by number; then the ports the search
// for a receiver tries, one "try NAME" line each, in order. For the
// end-to-end tests, which map the ports and read this back.
#include <cstdio>

#include "platform/port_list.h"
#include "platform/receiver_candidates.h"

int main()
{
    for (const serial_port_entry& port : list_serial_ports())
        std::printf("%s\t%s\n", port.name.c_str(), port.label.c_str());
    for (const std::string& port : receiver_candidates())
        std::printf("try %s\n", port.c_str());
    return 0;
}
