// The Windows port list: its registry part over a test key, its merging with
// friendly names given by the test (Wine's SetupAPI has no ports to give),
// and the list of the Wine prefix itself.
#include "platform/port_list_win32.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_registry_key.h"

namespace {

// One registry value as a case stores it, with its raw bytes, so that a case can store a value of
// the wrong type or a string without its closing NUL or with extra NULs.
struct stored_value {
    std::string name;
    DWORD type;
    std::string bytes;
};

// The name and label of one listed port, the two fields the cases compare; the entry's searched
// flag is checked on its own in the test body.
struct listed {
    std::string name;
    std::string label;
};

// Lets EXPECT_EQ compare whole vectors of listed ports in one step.
bool operator==(const listed& a, const listed& b)
{
    return a.name == b.name && a.label == b.label;
}

// On a mismatch gtest prints each port as NAME "label" instead of its raw bytes.
void PrintTo(const listed& port, std::ostream* out)
{
    *out << port.name << " \"" << port.label << "\"";
}

// The values stored under the test key, the friendly names handed to the listing, and the ports
// expected back, in order.
struct list_case {
    const char* name;
    std::vector<stored_value> values;
    friendly_port_names friendly;
    std::vector<listed> ports;
};

// A string value as the serial drivers store it, with its closing NUL.
stored_value port(const std::string& device, const std::string& com_name)
{
    // The NUL is part of the stored bytes, so "COM3" is stored as five bytes.
    return {device, REG_SZ, com_name + std::string(1, '\0')};
}

// LPT1 and COM10 appear here whether or not the registry has them; a friendly name alone never
// adds a port, as the no_ports case shows.
const friendly_port_names device_manager_names = {
    {"COM3", "USB Serial Device (COM3)"},
    {"COM6", "Standard Serial over Bluetooth link (COM6)"},
    {"COM10", "Standard Serial over Bluetooth link (COM10)"},
    {"LPT1", "Printer Port (LPT1)"},
};

// In by_number the registry holds COM10, COM2, COM3, COM6, COM1 and the list comes back as 1, 2,
// 3, 6, 10, by number rather than by text, with bare names where no friendly name is given. In
// strings_only_each_once, COM4 is listed once, the REG_DWORD and the empty string are dropped, and
// COM7 without its NUL and COM9 with extra NULs both still read.
const list_case list_cases[] = {
    {"no_ports", {}, device_manager_names, {}},
    {"by_number_with_friendly_names",
     {port("\\Device\\BthModem1", "COM10"), port("\\Device\\Serial1", "COM2"),
      port("\\Device\\USBSER000", "COM3"), port("\\Device\\BthModem0", "COM6"),
      port("\\Device\\Serial0", "COM1")},
     device_manager_names,
     {{"COM1", "COM1"},
      {"COM2", "COM2"},
      {"COM3", "USB Serial Device (COM3)"},
      {"COM6", "Standard Serial over Bluetooth link (COM6)"},
      {"COM10", "Standard Serial over Bluetooth link (COM10)"}}},
    {"bare_names_where_setupapi_gives_none",
     {port("\\Device\\Serial0", "COM8"), port("\\Device\\Serial1", "COM3")},
     {},
     {{"COM3", "COM3"}, {"COM8", "COM8"}}},
    {"strings_only_each_once",
     {port("\\Device\\Serial0", "COM4"), port("\\Device\\Serial1", "COM4"),
      {"\\Device\\Serial2", REG_DWORD, std::string("\x05\0\0\0", 4)},
      {"\\Device\\Serial3", REG_SZ, ""},
      {"\\Device\\Serial4", REG_SZ, "COM7"},
      {"\\Device\\Serial5", REG_SZ, std::string("COM9\0\0\0", 7)}},
     {},
     {{"COM4", "COM4"}, {"COM7", "COM7"}, {"COM9", "COM9"}}},
    {"other_names_after_the_com_ports",
     {port("\\Device\\Serial0", "COM12"), port("\\Device\\Virtual0", "CNCA0"),
      port("\\Device\\Serial1", "COMX")},
     {},
     {{"COM12", "COM12"}, {"CNCA0", "CNCA0"}, {"COMX", "COMX"}}},
};

// A case reads as its name in test listings, not as its bytes.
void PrintTo(const list_case& c, std::ostream* out)
{
    *out << c.name;
}

// Each instance takes one list_case as its parameter.
class WinePortList : public testing::TestWithParam<list_case> {};

TEST_P(WinePortList, ListsTheRegistryPortsByNumberWithTheirFriendlyNames)
{
    // A fresh key under HKEY_CURRENT_USER whose name holds the process id; it is deleted again
    // when the test ends.
    const test_registry_key key("serial ports");
    for (const stored_value& value : GetParam().values)
        key.set(value.name, value.type, value.bytes);
    std::vector<listed> ports;
    for (const serial_port_entry& entry :
         list_serial_ports(HKEY_CURRENT_USER, key.path(), GetParam().friendly)) {
        // Every port the registry gives is to be searched.
        EXPECT_TRUE(entry.searched) << entry.name;
        ports.push_back({entry.name, entry.label});
    }
    EXPECT_EQ(ports, GetParam().ports);
}

// Each instance is named after its case, so case names keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, WinePortList, testing::ValuesIn(list_cases),
                         [](const testing::TestParamInfo<list_case>& info) {
                             return std::string(info.param.name);
                         });

// This key is never created, so the listing must take a missing key as no ports.
TEST(WinePortListKey, MissingKeyListsNothing)
{
    EXPECT_TRUE(list_serial_ports(HKEY_CURRENT_USER, "Software\\Fixwatch tests\\no such key",
                                  device_manager_names)
                    .empty());
}

// COM5 first, whether listed or not, then the listed ports that are searched,
// by the device names that reach every COM port.
TEST(WineReceiverCandidates, Com5ThenTheListedPortsInTheirOrder)
{
    struct candidates_case {
        std::vector<serial_port_entry> ports;
        std::vector<std::string> tried;
    };
    // In the third case COM5 is tried first and not a second time for its own entry, and COM6 is
    // left out because it is not searched: COM5 then COM1.
    const candidates_case cases[] = {
        {{}, {"\\\\.\\COM5"}},
        {{{"COM3", "USB Serial Device (COM3)", true}, {"COM12", "COM12", true}},
         {"\\\\.\\COM5", "\\\\.\\COM3", "\\\\.\\COM12"}},
        {{{"COM1", "COM1", true}, {"COM5", "COM5", true}, {"COM6", "COM6", false}},
         {"\\\\.\\COM5", "\\\\.\\COM1"}},
    };
    for (const candidates_case& c : cases)
        EXPECT_EQ(receiver_candidates(c.ports), c.tried);
}

TEST(WinePortListOfThePrefix, ListsTheSystemPortsByNumber)
{
    // Friendly names are read from the prefix itself here, not supplied by the test.
    const friendly_port_names friendly = ports_class_friendly_names();
    const std::vector<serial_port_entry> ports = list_serial_ports();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].name.compare(0, 3, "COM"), 0) << ports[i].name;
        const auto name = friendly.find(ports[i].name);
        // A port with no friendly name is labelled with its bare name.
        EXPECT_EQ(ports[i].label, name != friendly.end() ? name->second : ports[i].name);
        if (i > 0) {
            // Strictly rising numbers also mean that no port is listed twice.
            EXPECT_LT(std::stoul(ports[i - 1].name.substr(3)), std::stoul(ports[i].name.substr(3)));
        }
    }
}

}  // namespace
