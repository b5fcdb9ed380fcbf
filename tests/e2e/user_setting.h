// A value of the user's registry set for a while: the old value, or its
// absence, comes back with Restore or at the end of the object. How the
// suite gives Wine a setting of its own for the tool's runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class ScopedUserSetting {
 public:
  // Sets value name of HKEY_CURRENT_USER\key to data (size bytes of type).
  ScopedUserSetting(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size)
      : name(name) {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &handle, nullptr) != ERROR_SUCCESS) {
      handle = nullptr;
      return;
    }
    DWORD oldSize = 0;
    hadOld = ::RegQueryValueExW(handle, name, nullptr, &oldType, nullptr, &oldSize) == ERROR_SUCCESS;
    old.resize(oldSize);
    if (hadOld && oldSize > 0)
      hadOld = ::RegQueryValueExW(handle, name, nullptr, &oldType, old.data(), &oldSize) == ERROR_SUCCESS;
    set = ::RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
  ~ScopedUserSetting() { Restore(); }
  ScopedUserSetting(const ScopedUserSetting&) = delete;
  ScopedUserSetting& operator=(const ScopedUserSetting&) = delete;

  bool Set() const { return set; }
  void Restore() {
    if (!handle) return;
    if (hadOld)
      ::RegSetValueExW(handle, name.c_str(), 0, oldType, old.data(), static_cast<DWORD>(old.size()));
    else
      ::RegDeleteValueW(handle, name.c_str());
    ::RegCloseKey(handle);
    handle = nullptr;
  }

 private:
  std::wstring name;
  HKEY handle = nullptr;
  bool hadOld = false;
  DWORD oldType = 0;
  std::vector<BYTE> old;
  bool set = false;
};
