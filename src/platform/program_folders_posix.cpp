// The program's folders on Linux: its executable's folder through
// /proc/self/exe, and the package's data folder at ../share/fixwatch from
// there (/usr/bin/fixwatch reads /usr/share/fixwatch), whatever the prefix.
#include "platform/program_folders.h"

#include <unistd.h>

#include <climits>

namespace {

std::string executable_folder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    const std::string executable(path, static_cast<std::size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1);
}

}  // namespace

std::vector<std::string> program_data_folders()
{
    const std::string folder = executable_folder();
    if (folder.empty())
        return {};
    return {folder, folder + "../share/fixwatch/"};
}
