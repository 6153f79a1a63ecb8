// The serial ports of a Linux machine, from the names under /dev and what the
// kernel says of them under /sys. Nothing here opens a device.
#include "platform/port_list_posix.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>

#include "platform/receiver_search.h"

namespace {

const char device_root[] = "/dev";
const char sys_root[] = "/sys";
const char by_id_folder[] = "/serial/by-id/";

struct device_kind {
    const char* prefix;
    const char* label;
};

// What each kind of the search's candidates is (platform/receiver_search.h).
const device_kind searched_kinds[] = {
    {"rfcomm", "Bluetooth serial link"},
    {"ttyACM", "USB serial device"},
    {"ttyUSB", "USB serial adapter"},
    {"serial0", "GPIO serial port"},
};

// Every PC has ttyS0 to ttyS31 whether or not a UART is behind them, and a
// receiver is rarely on one, so they are listed for the user to pick but
// never searched.
const device_kind builtin_kind = {"ttyS", "Serial port"};

// The port type that serial drivers give a port with no UART behind it,
// such as the 8250 driver's placeholders (ttyS1 to ttyS31 on most PCs).
const char unknown_port_type[] = "0";

// How a by-id name is made: the bus, the maker and product (spaces as '_'),
// the serial number when the device has one, then the interface and port.
const std::regex by_id_name("^(?:usb|pci)-(.+?)(?:-if[0-9]+)?(?:-port[0-9]+)?$");

// The path with every link resolved, or "" when it leads nowhere.
std::string resolved(const std::string& path)
{
    char target[PATH_MAX];
    return realpath(path.c_str(), target) ? target : "";
}

std::string base_name(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string parent_of(const std::string& path)
{
    return path.substr(0, path.find_last_of('/'));
}

// The first line of a small sysfs file, "" when it cannot be read.
std::string first_line_of(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The product name that the USB device behind tty `device` gives, "" when
// it gives none. The tty's device is a USB interface (ttyACM) or a port
// below one (ttyUSB); the nearest folder above it with a vendor id is the
// USB device itself.
std::string usb_product(const std::string& sys, const std::string& device)
{
    const std::string top = resolved(sys);
    std::string folder = resolved(sys + "/class/tty/" + device + "/device");
    while (!top.empty() && folder.size() > top.size()) {
        if (access((folder + "/idVendor").c_str(), F_OK) == 0)
            return first_line_of(folder + "/product");
        folder = parent_of(folder);
    }
    return "";
}

// "usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00" reads
// "u-blox AG - www.u-blox.com u-blox 7 - GPS GNSS Receiver".
std::string readable_by_id(const std::string& link_name)
{
    std::smatch parts;
    std::string readable =
        std::regex_match(link_name, parts, by_id_name) ? parts[1].str() : link_name;
    std::replace(readable.begin(), readable.end(), '_', ' ');
    return readable;
}

// A real UART: a driver has claimed the port, and its type is known. The
// driver alone does not tell: the 8250 driver claims its placeholders, and
// on recent kernels every port's driver is the serial core's own ("port").
bool has_uart(const std::string& sys, const std::string& device)
{
    const std::string port = sys + "/class/tty/" + device;
    struct stat driver;
    return lstat((port + "/device/driver").c_str(), &driver) == 0 &&
           first_line_of(port + "/type") != unknown_port_type;
}

// What a menu calls one of the search's candidates.
std::string label_of(const std::string& device, const std::string& dev, const std::string& sys)
{
    if (device.compare(0, dev.size() + sizeof by_id_folder - 1, dev + by_id_folder) == 0) {
        const std::string product = usb_product(sys, base_name(resolved(device)));
        return product.empty() ? readable_by_id(base_name(device)) : product;
    }
    const std::string name = base_name(device);
    for (const device_kind& kind : searched_kinds)
        if (name.compare(0, std::strlen(kind.prefix), kind.prefix) == 0)
            return kind.label;
    return name;
}

// The list being made: each device once, under the first name that reached it.
class port_collector {
public:
    void add(const std::string& path, const std::string& label, bool searched)
    {
        const std::string device = resolved(path);
        if (device.empty() || !devices_.insert(device).second)
            return;
        ports_.push_back({path, label + " (" + base_name(device) + ")", searched});
    }

    std::vector<serial_port_entry> ports() const { return ports_; }

private:
    std::vector<serial_port_entry> ports_;
    std::set<std::string> devices_;
};

}  // namespace

std::vector<serial_port_entry> list_serial_ports(const std::string& dev, const std::string& sys)
{
    port_collector list;
    for (const std::string& device : receiver_devices(dev))
        list.add(device, label_of(device, dev, sys), true);
    for (const std::string& device : numbered_devices(dev, builtin_kind.prefix))
        if (has_uart(sys, base_name(device)))
            list.add(device, builtin_kind.label, false);
    return list.ports();
}

std::vector<serial_port_entry> list_serial_ports()
{
    return list_serial_ports(device_root, sys_root);
}
