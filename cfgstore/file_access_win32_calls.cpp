/*
 * Binds the save's call table to the real Win32 functions, plus a Wine check that probes ntdll
 * once and keeps the answer.
 */
#include "cfgstore/file_access_win32_calls.h"

namespace file_access {

bool RunsUnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

// Entries fill the struct's fields by position, so both orders must change together.
const Win32Calls kWin32Calls = {CreateFileW, WriteFile,    FlushFileBuffers, SetEndOfFile, MoveFileExW,
                                ReplaceFileW, DeleteFileW, Sleep,            RunsUnderWine};

}  // namespace file_access
