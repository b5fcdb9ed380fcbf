/*
 * Finds Wine's path conversion at run time, so the code also loads on Windows, where that export
 * is missing, and starts programs without waiting for them.
 */
#include "tests/e2e/unix_side.h"

#include <windows.h>

std::wstring UnixPath(const std::wstring& path) {
  using ToUnix = char* (*)(const wchar_t*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                             ::GetProcAddress(kernel, "wine_get_unix_file_name")))
                       : nullptr;
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return L"";
  // The count includes the NUL: "/tmp" gives n = 5 and a string of 4.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, unix, -1, &wide[0], n);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return wide;
}

bool StartUnixProgram(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into the command line, so it gets the by-value copy's buffer.
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}
