// The serial ports of a Windows machine: the COM names the serial drivers
// enter in the registry, and the names Device Manager shows for them. Nothing
// here opens a port.
#include "platform/port_list_win32.h"

// The Ports device class's GUID is defined here, not taken from a library.
#include <initguid.h>

#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/registry_values.h"

namespace {

const char serial_ports_key[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
const char com_prefix[] = "COM";
// The value of a port device's own key that holds its COM name.
const char port_name_value[] = "PortName";

// The number of "COM12"; names that are not COMn come after every port.
unsigned long com_number(const std::string& name)
{
    const std::string digits = name.substr(std::min(name.size(), sizeof com_prefix - 1));
    const bool is_com = name.compare(0, sizeof com_prefix - 1, com_prefix) == 0 &&
                        !digits.empty() && digits.size() < 10 &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
    return is_com ? std::strtoul(digits.c_str(), nullptr, 10)
                  : std::numeric_limits<unsigned long>::max();
}

// COM2 before COM10.
bool in_number_order(const std::string& a, const std::string& b)
{
    const unsigned long number_a = com_number(a);
    const unsigned long number_b = com_number(b);
    return number_a != number_b ? number_a < number_b : a < b;
}

// The texts of the string values of `path` below `root`.
std::vector<std::string> string_values(HKEY root, const std::string& path)
{
    std::vector<std::string> texts;
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return texts;
    for (const auto& value : registry_values(key))
        if (value.second.type == REG_SZ && !registry_text(value.second.bytes).empty())
            texts.push_back(registry_text(value.second.bytes));
    RegCloseKey(key);
    return texts;
}

// The COM name that the device's own registry key gives, "" when none.
std::string port_name_of(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    const HKEY key =
        SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE)
        return "";
    const auto values = registry_values(key);
    RegCloseKey(key);
    const auto port_name = values.find(port_name_value);
    return port_name != values.end() && port_name->second.type == REG_SZ
               ? registry_text(port_name->second.bytes)
               : "";
}

std::string friendly_name_of(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    char name[256] = "";
    DWORD type = REG_NONE;
    const bool found = SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_FRIENDLYNAME,
                                                         &type, reinterpret_cast<BYTE*>(name),
                                                         sizeof name - 1, nullptr);
    return found && type == REG_SZ ? name : "";
}

}  // namespace

friendly_port_names ports_class_friendly_names()
{
    friendly_port_names names;
    const HDEVINFO devices = SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const std::string port = port_name_of(devices, device);
        const std::string friendly = friendly_name_of(devices, device);
        if (!port.empty() && !friendly.empty())
            names[port] = friendly;
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

std::vector<serial_port_entry> list_serial_ports(HKEY root, const std::string& path,
                                                 const friendly_port_names& friendly)
{
    std::vector<std::string> names = string_values(root, path);
    std::sort(names.begin(), names.end(), in_number_order);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<serial_port_entry> ports;
    for (const std::string& name : names) {
        const auto label = friendly.find(name);
        ports.push_back({name, label != friendly.end() ? label->second : name, true});
    }
    return ports;
}

std::vector<serial_port_entry> list_serial_ports()
{
    return list_serial_ports(HKEY_LOCAL_MACHINE, serial_ports_key, ports_class_friendly_names());
}
