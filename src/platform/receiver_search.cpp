// The search for a receiver when no port is named, over the device names
// that receivers get on Linux:
// - serial/by-id/*: every USB serial device, named by maker and serial
//   number, so the same receiver keeps its name;
// - rfcomm*: a Bluetooth receiver's serial link;
// - ttyACM*: a receiver that speaks USB itself;
// - ttyUSB*: a receiver behind a USB-to-serial adapter;
// - serial0: the Raspberry Pi's GPIO UART, where GPS HATs sit; it exists only
//   where the user has turned that UART on.
#include "platform/receiver_search.h"

#include "platform/receiver_candidates.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

const char device_root[] = "/dev";

const char* const numbered_prefixes[] = {"rfcomm", "ttyACM", "ttyUSB"};

std::vector<std::string> entries_of(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(directory);
    }
    return names;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// ttyUSB2 before ttyUSB10.
bool in_number_order(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::vector<std::string> by_id(const std::string& root)
{
    const std::string folder = root + "/serial/by-id";
    std::vector<std::string> devices;
    for (const std::string& name : entries_of(folder))
        if (exists(folder + "/" + name))
            devices.push_back(folder + "/" + name);
    std::sort(devices.begin(), devices.end());
    return devices;
}

}  // namespace

const char no_receiver_port[] =
    "no receiver found yet (looking for /dev/serial/by-id/*, /dev/rfcomm*, /dev/ttyACM*, "
    "/dev/ttyUSB* and /dev/serial0); plug one in, or name its port with --port";

std::vector<std::string> numbered_devices(const std::string& root, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& name : entries_of(root))
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            names.push_back(name);
    std::sort(names.begin(), names.end(), in_number_order);
    std::vector<std::string> devices;
    for (const std::string& name : names)
        devices.push_back(root + "/" + name);
    return devices;
}

std::vector<std::string> receiver_devices(const std::string& root)
{
    std::vector<std::string> devices = by_id(root);
    for (const char* prefix : numbered_prefixes) {
        const std::vector<std::string> more = numbered_devices(root, prefix);
        devices.insert(devices.end(), more.begin(), more.end());
    }
    if (exists(root + "/serial0"))
        devices.push_back(root + "/serial0");
    return devices;
}

std::string find_receiver_device(const std::string& root)
{
    const std::vector<std::string> devices = receiver_devices(root);
    return devices.empty() ? "" : devices.front();
}

std::vector<std::string> receiver_candidates()
{
    return receiver_devices(device_root);
}
