// The search for a receiver when no port is named, over device folders made
// for each case, and over the real /dev.
#include "platform/receiver_search.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_tree.h"
#include "platform/receiver_candidates.h"

namespace {

// A case gives the device entries made in one folder and the path expected back, or "" when
// nothing should be found. An entry written as "name -> target" is a link, and its found path is
// the name part.
struct search_case {
    const char* name;
    std::vector<std::string> devices;
    std::string found;  // below the folder, or "" for none
};

// Together the cases fix the order: by-id links come first, sorted by name, then rfcomm, ttyACM
// and ttyUSB by number (ttyUSB2 before ttyUSB10), with serial0 last. ttyS, tty1, console, names
// with no number after the prefix and links to a missing target are never taken.
const search_case search_cases[] = {
    {"nothing", {}, ""},
    {"serial_ports_of_every_pc", {"ttyS0", "ttyS4", "tty1", "console"}, ""},
    {"usb_receiver", {"ttyS0", "ttyACM0"}, "ttyACM0"},
    {"bluetooth_before_usb", {"ttyUSB0", "ttyACM0", "rfcomm1"}, "rfcomm1"},
    {"speaking_usb_before_an_adapter", {"ttyUSB0", "ttyACM3"}, "ttyACM3"},
    {"in_number_order", {"ttyUSB10", "ttyUSB2", "ttyUSB11"}, "ttyUSB2"},
    {"names_that_only_start_alike", {"ttyACM", "ttyACMx", "rfcomm-tool", "ttyUSB7"}, "ttyUSB7"},
    {"gpio_uart_last", {"serial0", "ttyAMA0"}, "serial0"},
    {"gpio_uart_after_usb", {"serial0", "ttyUSB0"}, "ttyUSB0"},
    {"by_id_first_and_sorted",
     {"ttyACM0", "ttyUSB1", "serial/by-id/usb-Serial_Adapter-if00-port0 -> ../../ttyUSB1",
      "serial/by-id/usb-GNSS_Receiver-if00 -> ../../ttyACM0"},
     "serial/by-id/usb-GNSS_Receiver-if00"},
    {"by_id_link_to_nothing_passed_over",
     {"ttyUSB0", "serial/by-id/usb-gone-if00 -> ../../ttyUSB9"},
     "ttyUSB0"},
};

class ReceiverSearch : public testing::TestWithParam<search_case> {};

TEST_P(ReceiverSearch, FindsTheFirstReceiverDevice)
{
    const file_tree folder(GetParam().devices);
    const std::string expected =
        GetParam().found.empty() ? "" : folder.root() + "/" + GetParam().found;
    EXPECT_EQ(find_receiver_device(folder.root()), expected);
}

// The case name becomes the test's name, so each must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, ReceiverSearch, testing::ValuesIn(search_cases),
                         [](const testing::TestParamInfo<search_case>& info) {
                             return std::string(info.param.name);
                         });

// On this machine the plain call must search /dev itself. An empty list also passes.
TEST(ReceiverSearchOnThisMachine, LooksInDev)
{
    const std::vector<std::string> found = receiver_candidates();
    EXPECT_EQ(found, receiver_devices("/dev"));
    for (const std::string& device : found)
        EXPECT_EQ(device.compare(0, 5, "/dev/"), 0) << device;
}

// This checks the full order tried, not just the first entry: ttyACM0 comes twice, once through
// its by-id link and once by itself, and ttyUSB2 precedes ttyUSB10.
TEST(ReceiverSearch, ListsEveryCandidateInTheOrderTried)
{
    const file_tree folder({"serial0", "ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm1",
                             "serial/by-id/usb-GNSS_Receiver-if00 -> ../../ttyACM0"});
    const std::string root = folder.root();
    const std::vector<std::string> expected = {
        root + "/serial/by-id/usb-GNSS_Receiver-if00", root + "/rfcomm1", root + "/ttyACM0",
        root + "/ttyUSB2", root + "/ttyUSB10", root + "/serial0"};
    EXPECT_EQ(receiver_devices(root), expected);
}

}  // namespace
