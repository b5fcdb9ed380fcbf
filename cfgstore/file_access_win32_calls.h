// The Win32 calls through which the save changes files, in one table so the
// store's test variant can link fakes in their place (file_access_win32_fakes.cpp);
// the product links the real ones (file_access_win32_calls.cpp). Internal to
// the store.
#pragma once

#include <windows.h>

namespace file_access {

struct Win32Calls {
  HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* flushFileBuffers)(HANDLE);
  BOOL(WINAPI* setEndOfFile)(HANDLE);
  BOOL(WINAPI* moveFileEx)(LPCWSTR, LPCWSTR, DWORD);
  BOOL(WINAPI* replaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
  BOOL(WINAPI* deleteFile)(LPCWSTR);
  // The pause before another attempt at a file another program holds.
  void(WINAPI* sleep)(DWORD);
  // Whether the tool runs under Wine, which decides how a save is made.
  bool (*underWine)();
};

extern const Win32Calls kWin32Calls;

// True when ntdll carries Wine's own export: Wine says so nowhere else.
bool RunsUnderWine();

}  // namespace file_access
