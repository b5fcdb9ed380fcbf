/*
 * Turns UTF-8 names into the UTF-16 strings the Win32 calls take, and asks the system what a name
 * lists as or what an open handle is finally called.
 */
#include "cfgstore/win32/paths.h"

#include "cfgstore/file_access_shared.h"
#include "cfgstore/win32/calls.h"

namespace file_access {

bool Widen(const char* path, std::wstring& out) {
  // FindFirstFileW would take a wildcard as a pattern and report some other file.
  if (HasWildcard(path)) return false;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units <= 0) return false;
  // The length -1 counts the terminator too: "ab" gives 3 units, cut to 2 below.
  out.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &out[0], units) != units) return false;
  out.resize(static_cast<size_t>(units - 1));
  return true;
}

bool FindEntry(const std::wstring& path, WIN32_FIND_DATAW* data) {
  HANDLE find = Win32().findFirstFile(path.c_str(), data);
  if (find == INVALID_HANDLE_VALUE) return false;
  Win32().findClose(find);
  return true;
}

std::wstring FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH + 8, L'\0');
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD length = Win32().getFinalPathNameByHandle(file, &path[0], static_cast<DWORD>(path.size()), flags);
  // A short buffer returns the size needed, terminator included; success returns less than the
  // buffer's size.
  if (length >= path.size()) {
    path.resize(length);
    length = Win32().getFinalPathNameByHandle(file, &path[0], length, flags);
    if (length >= path.size()) length = 0;
  }
  path.resize(length);
  return path;
}

}  // namespace file_access
