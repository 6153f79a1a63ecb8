// A folder of the test's own, made of the entries given and removed with
// everything in it when the test ends: device folders, sysfs trees and
// configuration folders made for each case.
#pragma once

#include <string>
#include <vector>

class file_tree {
public:
    // Each entry is a path below the folder: "a/b -> target" makes a link,
    // "a/b = text" a file holding the text and a line feed, and anything
    // else an empty file. Folders are made as needed.
    explicit file_tree(const std::vector<std::string>& entries = {});
    ~file_tree();
    file_tree(const file_tree&) = delete;
    file_tree& operator=(const file_tree&) = delete;

    const std::string& root() const { return root_; }

    // The names in `folder` below the root, sorted.
    std::vector<std::string> names_in(const std::string& folder) const;

private:
    std::string root_;
};
