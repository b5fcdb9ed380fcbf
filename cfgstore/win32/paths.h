// Paths at the Win32 boundary: UTF-8 in, UTF-16 to the W functions.
// Internal to the store.
#pragma once

#include <windows.h>

#include <string>

namespace file_access {

// UTF-8 to UTF-16, so any folder name works whatever the ANSI code page.
// Invalid UTF-8, and a name holding a wildcard, name no file.
bool Widen(const char* path, std::wstring& out);

// The entry a name lists as (the link itself, for a link); false when none.
bool FindEntry(const std::wstring& path, WIN32_FIND_DATAW* data);

// The full name of the file open as file, through every link; empty when
// the system cannot say.
std::wstring FinalPathOf(HANDLE file);

}  // namespace file_access
