// A registry key of the test's own below HKEY_CURRENT_USER, deleted with
// everything in it when the test ends.
#pragma once

#include <windows.h>

#include <string>

class test_registry_key {
public:
    // A key named after `purpose` and this process, so that tests running
    // side by side in one prefix never share one.
    explicit test_registry_key(const std::string& purpose);
    ~test_registry_key();
    test_registry_key(const test_registry_key&) = delete;
    test_registry_key& operator=(const test_registry_key&) = delete;

    // The key's path below HKEY_CURRENT_USER.
    const std::string& path() const { return path_; }

    // Stores the value `name` as `type` with exactly the bytes given.
    void set(const std::string& name, DWORD type, const std::string& bytes) const;

private:
    std::string path_;
    HKEY key_;
};
