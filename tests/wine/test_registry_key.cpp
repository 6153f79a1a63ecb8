#include "test_registry_key.h"

#include <stdexcept>

namespace {

const char tests_key[] = "Software\\Fixwatch tests";

}  // namespace

test_registry_key::test_registry_key(const std::string& purpose)
    : path_(std::string(tests_key) + "\\" + purpose + " " + std::to_string(GetCurrentProcessId()))
{
    // A key left by an earlier run that crashed under the same process id.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create HKEY_CURRENT_USER\\" + path_);
}

test_registry_key::~test_registry_key()
{
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    // Fails while another test's key is still there, as it should.
    RegDeleteKeyA(HKEY_CURRENT_USER, tests_key);
}

void test_registry_key::set(const std::string& name, DWORD type, const std::string& bytes) const
{
    if (RegSetValueExA(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + name + " in HKEY_CURRENT_USER\\" + path_);
}
