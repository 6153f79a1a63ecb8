#include "file_tree.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

file_tree::file_tree(const std::vector<std::string>& entries)
{
    char pattern[] = "/tmp/fixwatch-test-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const std::string& entry : entries) {
        const std::string::size_type arrow = entry.find(" -> ");
        const std::string::size_type equals = entry.find(" = ");
        const fs::path path = root_ + "/" + entry.substr(0, std::min(arrow, equals));
        fs::create_directories(path.parent_path());
        if (arrow != std::string::npos)
            fs::create_symlink(entry.substr(arrow + 4), path);
        else
            std::ofstream(path) << (equals == std::string::npos ? "" : entry.substr(equals + 3) + "\n");
    }
}

file_tree::~file_tree()
{
    fs::remove_all(root_);
}

std::vector<std::string> file_tree::names_in(const std::string& folder) const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ + "/" + folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
