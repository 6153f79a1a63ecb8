// The program's folder on Windows: the one its executable is in, where the
// installer and the zip also put its data files.
#include "platform/program_folders.h"

#include <windows.h>

std::vector<std::string> program_data_folders()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    const std::string executable(path, length);
    return {executable.substr(0, executable.find_last_of("\\/") + 1)};
}
