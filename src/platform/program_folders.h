// Where the program's own files are found when it is not started in their
// folder: beside its executable, as a Windows installer and every build
// put them, and in the data folder of an installed package.
#pragma once

#include <string>
#include <vector>

// The folders to look in after the working folder, in order, each ending in
// a path separator; the ones that cannot be known are left out.
std::vector<std::string> program_data_folders();
