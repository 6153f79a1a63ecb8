// The Linux port list over device and sysfs folders made for each case, and
// over this machine's own.
#include "platform/port_list_posix.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_tree.h"

namespace {

struct listed {
    std::string name;  // below dev/
    std::string label;
    bool searched;
};

bool operator==(const listed& a, const listed& b)
{
    return a.name == b.name && a.label == b.label && a.searched == b.searched;
}

void PrintTo(const listed& port, std::ostream* out)
{
    *out << port.name << " \"" << port.label << "\"" << (port.searched ? " searched" : "");
}

struct list_case {
    const char* name;
    std::vector<std::string> entries;
    std::vector<listed> ports;
};

// A u-blox 7 on the first USB port, below the root hub that also has a
// vendor and a product.
const std::vector<std::string> ublox_in_sysfs = {
    "sys/devices/usb1/idVendor = 1d6b",
    "sys/devices/usb1/product = xHCI Host Controller",
    "sys/devices/usb1/1-1/idVendor = 1546",
    "sys/devices/usb1/1-1/product = u-blox 7 - GPS/GNSS Receiver",
    "sys/devices/usb1/1-1/1-1:1.0/bInterfaceClass = 02",
    "sys/class/tty/ttyACM0/device -> ../../../devices/usb1/1-1/1-1:1.0",
};

const char ublox_by_id[] = "usb-u-blox_AG_-_www.u-blox.com_u-blox_7_-_GPS_GNSS_Receiver-if00";

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const list_case list_cases[] = {
    {"nothing", {}, {}},
    {"search_order",
     {"dev/ttyUSB0", "dev/ttyACM0", "dev/rfcomm1", "dev/serial0 -> ttyAMA0", "dev/ttyAMA0"},
     {{"rfcomm1", "Bluetooth serial link (rfcomm1)", true},
      {"ttyACM0", "USB serial device (ttyACM0)", true},
      {"ttyUSB0", "USB serial adapter (ttyUSB0)", true},
      {"serial0", "GPIO serial port (ttyAMA0)", true}}},
    {"in_number_order",
     {"dev/ttyUSB10", "dev/ttyUSB2", "dev/ttyUSB11"},
     {{"ttyUSB2", "USB serial adapter (ttyUSB2)", true},
      {"ttyUSB10", "USB serial adapter (ttyUSB10)", true},
      {"ttyUSB11", "USB serial adapter (ttyUSB11)", true}}},
    {"names_that_only_start_alike",
     {"dev/ttyACM", "dev/ttyACMx", "dev/rfcomm-tool", "dev/ttyS", "dev/tty1", "dev/console"},
     {}},
    {"by_id_with_the_product_the_device_gives",
     joined({"dev/ttyACM0", std::string("dev/serial/by-id/") + ublox_by_id + " -> ../../ttyACM0"},
            ublox_in_sysfs),
     {{std::string("serial/by-id/") + ublox_by_id, "u-blox 7 - GPS/GNSS Receiver (ttyACM0)",
       true}}},
    {"by_id_read_from_its_name_without_sysfs",
     {"dev/ttyACM0", "dev/ttyUSB0",
      std::string("dev/serial/by-id/") + ublox_by_id + " -> ../../ttyACM0",
      "dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0 -> "
      "../../ttyUSB0"},
     {{"serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0",
       "Prolific Technology Inc. USB-Serial Controller D (ttyUSB0)", true},
      {std::string("serial/by-id/") + ublox_by_id,
       "u-blox AG - www.u-blox.com u-blox 7 - GPS GNSS Receiver (ttyACM0)", true}}},
    {"by_id_link_to_nothing_passed_over",
     {"dev/ttyUSB0", "dev/serial/by-id/usb-gone-if00 -> ../../ttyUSB9"},
     {{"ttyUSB0", "USB serial adapter (ttyUSB0)", true}}},
    {"uarts_listed_not_searched",
     {"dev/ttyS0", "dev/ttyS1", "dev/ttyS2", "dev/ttyS3", "dev/ttyS10", "dev/ttyACM0",
      "sys/class/tty/ttyS0/device/driver -> ../../../../bus/pnp/drivers/serial",
      "sys/class/tty/ttyS0/type = 4",
      "sys/class/tty/ttyS1/device/driver -> ../../../../bus/platform/drivers/serial8250",
      "sys/class/tty/ttyS1/type = 0",
      "sys/class/tty/ttyS2/device/driver -> ../../../../bus/platform/drivers/serial8250",
      "sys/class/tty/ttyS2/type = 4",
      "sys/class/tty/ttyS3/type = 4",
      "sys/class/tty/ttyS10/device/driver -> ../../../../bus/platform/drivers/dw-apb-uart"},
     {{"ttyACM0", "USB serial device (ttyACM0)", true},
      {"ttyS0", "Serial port (ttyS0)", false},
      {"ttyS2", "Serial port (ttyS2)", false},
      {"ttyS10", "Serial port (ttyS10)", false}}},
    {"uarts_of_recent_kernels_behind_the_serial_core",
     {"dev/ttyS0", "dev/ttyS1",
      "sys/devices/platform/serial8250/serial8250:0/serial8250:0.0/driver -> "
      "../../../../../bus/serial-base/drivers/port",
      "sys/devices/platform/serial8250/serial8250:0/serial8250:0.1/driver -> "
      "../../../../../bus/serial-base/drivers/port",
      "sys/bus/serial-base/drivers/port/uevent",
      "sys/class/tty/ttyS0/device -> ../../../devices/platform/serial8250/serial8250:0/serial8250:0.0",
      "sys/class/tty/ttyS0/type = 4",
      "sys/class/tty/ttyS1/device -> ../../../devices/platform/serial8250/serial8250:0/serial8250:0.1",
      "sys/class/tty/ttyS1/type = 0"},
     {{"ttyS0", "Serial port (ttyS0)", false}}},
    {"gpio_uart_once_though_it_is_a_ttyS",
     {"dev/serial0 -> ttyS0", "dev/ttyS0",
      "sys/class/tty/ttyS0/device/driver -> ../../../../bus/platform/drivers/dw-apb-uart"},
     {{"serial0", "GPIO serial port (ttyS0)", true}}},
};

// A case reads as its name in test listings, not as its bytes.
void PrintTo(const list_case& c, std::ostream* out)
{
    *out << c.name;
}

class PortList : public testing::TestWithParam<list_case> {};

TEST_P(PortList, ListsTheSearchedPortsThenTheUarts)
{
    const file_tree tree(GetParam().entries);
    const std::string dev = tree.root() + "/dev";
    std::vector<listed> ports;
    for (const serial_port_entry& port : list_serial_ports(dev, tree.root() + "/sys")) {
        ASSERT_EQ(port.name.compare(0, dev.size() + 1, dev + "/"), 0) << port.name;
        ports.push_back({port.name.substr(dev.size() + 1), port.label, port.searched});
    }
    EXPECT_EQ(ports, GetParam().ports);
}

INSTANTIATE_TEST_SUITE_P(Trees, PortList, testing::ValuesIn(list_cases),
                         [](const testing::TestParamInfo<list_case>& info) {
                             return std::string(info.param.name);
                         });

TEST(PortListOnThisMachine, NamesDevicesInDevWithTheirLabels)
{
    EXPECT_EQ(list_serial_ports().size(), list_serial_ports("/dev", "/sys").size());
    for (const serial_port_entry& port : list_serial_ports()) {
        EXPECT_EQ(port.name.compare(0, 5, "/dev/"), 0) << port.name;
        EXPECT_EQ(port.label.back(), ')') << port.label;
    }
}

}  // namespace
