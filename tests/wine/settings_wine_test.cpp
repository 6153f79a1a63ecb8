// The settings in the registry, over test keys below HKEY_CURRENT_USER: the
// values as written, read back, and damaged values of every kind.
#include "platform/settings_store.h"

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_compare.h"
#include "test_registry_key.h"

namespace {

// The settings written by several tests: a port, a baud rate and two recent sources.
const settings chosen = {"COM8", 9600, {"tcp://127.0.0.1:10110", "udp://:10110"}};

// The value as stored, with its type.
std::string stored_bytes(const std::string& path, const char* name, DWORD expected_type)
{
    // Values over 1024 bytes do not fit and read as "(none)" just as a missing value does. A wrong
    // type counts as a failure, yet the bytes are still returned for comparison.
    char data[1024];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data,
                     &size) != ERROR_SUCCESS)
        return "(none)";
    EXPECT_EQ(type, expected_type) << name;
    return std::string(data, size);
}

// The number's bytes in memory, in the form a REG_DWORD holds them: 9600 gives 80 25 00 00.
std::string dword_bytes(DWORD number)
{
    return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

TEST(RegistrySettings, AreTheUsersKey)
{
    EXPECT_EQ(user_settings_place(), "Software\\Fixwatch");
}

TEST(RegistrySettings, AreWrittenAsPortBaudAndRecentAndReadBack)
{
    const test_registry_key key("settings");
    ASSERT_EQ(save_settings(key.path(), chosen), "");
    // Port is stored with its closing NUL, five bytes in all.
    EXPECT_EQ(stored_bytes(key.path(), "Port", REG_SZ), std::string("COM8\0", 5));
    EXPECT_EQ(stored_bytes(key.path(), "Baud", REG_DWORD), dword_bytes(9600));
    // 36 bytes: the 21-character source plus NUL, the 12-character source plus NUL, then the NUL
    // that ends the list.
    EXPECT_EQ(stored_bytes(key.path(), "Recent", REG_MULTI_SZ),
              std::string("tcp://127.0.0.1:10110\0udp://:10110\0\0", 36));
    const loaded_settings loaded = load_settings(key.path());
    EXPECT_EQ(loaded.values, chosen);
    EXPECT_EQ(loaded.problem, "");
}

TEST(RegistrySettings, AutomaticAndNoRecentSourcesAreReadBack)
{
    const test_registry_key key("settings");
    ASSERT_EQ(save_settings(key.path(), chosen), "");
    // Saving the defaults over earlier settings stores an empty Port string and a Baud of 0, which
    // read back as the defaults.
    ASSERT_EQ(save_settings(key.path(), settings()), "");
    EXPECT_EQ(stored_bytes(key.path(), "Port", REG_SZ), std::string("\0", 1));
    EXPECT_EQ(stored_bytes(key.path(), "Baud", REG_DWORD), dword_bytes(0));
    const loaded_settings loaded = load_settings(key.path());
    EXPECT_EQ(loaded.values, settings());
    EXPECT_EQ(loaded.problem, "");
}

TEST(RegistrySettings, WhatCouldNotBeReadBackIsLeftOut)
{
    const test_registry_key key("settings");
    // Saving succeeds even though the port holds a newline, the speed is unsupported and a source
    // is repeated.
    ASSERT_EQ(save_settings(key.path(), {"COM3\nx", 12345, {"gpsd", "gpsd"}}), "");
    const loaded_settings loaded = load_settings(key.path());
    // On loading, the bad port and baud are dropped and one "gpsd" is kept, with no problem
    // reported.
    EXPECT_EQ(loaded.values, (settings{"", 0, {"gpsd"}}));
    EXPECT_EQ(loaded.problem, "");
}

TEST(RegistrySettings, NoKeyYetIsNoProblem)
{
    // This key is never created.
    const loaded_settings loaded = load_settings("Software\\Fixwatch tests\\no such key");
    EXPECT_EQ(loaded.values, settings());
    EXPECT_EQ(loaded.problem, "");
}

struct stored_value {
    std::string name;
    DWORD type;
    std::string bytes;
};

struct damage_case {
    const char* name;
    std::vector<stored_value> values;
    settings read;
    std::string problem;  // after the key's name
};

void PrintTo(const damage_case& c, std::ostream* out)
{
    *out << c.name;
}

// The strings as a REG_MULTI_SZ holds them.
std::string string_list(const std::vector<std::string>& texts)
{
    // The list {"a", "b"} becomes "a\0b\0\0".
    std::string bytes;
    for (const std::string& text : texts)
        bytes += text + '\0';
    return bytes + '\0';
}

// written_by_hand stores its strings without closing NULs, and they still read. In
// recent_twice_and_too_many, the seven strings hold six distinct ones and five are kept; the
// duplicate is the problem named, and the overflow is the "1 more". In several_damaged, three bad
// values give one named problem and "(and 2 more)".
const damage_case damage_cases[] = {
    {"written_by_hand",
     {{"Port", REG_SZ, "COM3"}, {"Baud", REG_DWORD, dword_bytes(4800)},
      {"Recent", REG_MULTI_SZ, std::string("gpsd", 4)}},
     {"COM3", 4800, {"gpsd"}},
     ""},
    {"unknown_value",
     {{"Port", REG_SZ, std::string("COM3\0", 5)}, {"Colour", REG_SZ, std::string("red\0", 4)}},
     {"COM3", 0, {}},
     "unknown value \"Colour\""},
    {"port_of_the_wrong_type",
     {{"Port", REG_DWORD, dword_bytes(3)}, {"Baud", REG_DWORD, dword_bytes(9600)}},
     {"", 9600, {}},
     "Port is not a REG_SZ"},
    {"baud_as_a_string",
     {{"Baud", REG_SZ, std::string("9600\0", 5)}},
     {},
     "Baud is not a REG_DWORD"},
    {"baud_of_eight_bytes",
     {{"Baud", REG_DWORD, std::string(8, '\0')}},
     {},
     "Baud is not a REG_DWORD"},
    {"unsupported_baud",
     {{"Baud", REG_DWORD, dword_bytes(12345)}},
     {},
     "Baud: unsupported speed \"12345\""},
    {"control_character_in_the_port",
     {{"Port", REG_SZ, std::string("COM3\tx\0", 7)}},
     {},
     "Port: port holds a control character"},
    {"recent_as_one_string",
     {{"Recent", REG_SZ, std::string("gpsd\0", 5)}},
     {},
     "Recent is not a REG_MULTI_SZ"},
    {"recent_twice_and_too_many",
     {{"Recent", REG_MULTI_SZ,
       string_list({"gpsd", "gpsd", "tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4",
                    "tcp://a:5"})}},
     {"", 0, {"gpsd", "tcp://a:1", "tcp://a:2", "tcp://a:3", "tcp://a:4"}},
     "Recent: \"gpsd\" is a recent source twice (and 1 more)"},
    {"several_damaged_said_as_the_first",
     {{"Baud", REG_DWORD, dword_bytes(1)}, {"Port", REG_BINARY, "\x01\x02"},
      {"Speed", REG_DWORD, dword_bytes(9600)}},
     {},
     "Baud: unsupported speed \"1\" (and 2 more)"},
};

// Each instance takes one damage_case as its parameter.
class DamagedRegistrySettings : public testing::TestWithParam<damage_case> {};

TEST_P(DamagedRegistrySettings, AreSaidOnceAndLeftOut)
{
    const test_registry_key key("settings");
    for (const stored_value& value : GetParam().values)
        key.set(value.name, value.type, value.bytes);
    const loaded_settings loaded = load_settings(key.path());
    EXPECT_EQ(loaded.values, GetParam().read);
    // An empty expected problem means none is reported at all; any other is prefixed with the
    // whole key path, "HKEY_CURRENT_USER\" then the test key's path and ": ".
    EXPECT_EQ(loaded.problem, GetParam().problem.empty()
                                  ? ""
                                  : "HKEY_CURRENT_USER\\" + key.path() + ": " + GetParam().problem);
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Keys, DamagedRegistrySettings, testing::ValuesIn(damage_cases),
                         [](const testing::TestParamInfo<damage_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
