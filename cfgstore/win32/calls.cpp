/*
 * Fills one constant table with the system's own functions and hands it out through Win32(), so a
 * store call made through the table costs one indirect call and nothing more. The only answer
 * worked out here is whether ntdll exports Wine's version function.
 */
#include "cfgstore/win32/calls.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD crc, const BYTE* data, INT size);

namespace file_access {

bool RunsUnderWine() {
  // Looked up on the first call and kept, since the answer cannot change while the process runs.
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

namespace {

// Entries go by position and must follow the field order of Win32Calls; flushFileBuffers,
// findClose and closeHandle share one type, so swapping them would still compile.
const Win32Calls kReal = {CreateFileW,
                          ReadFile,
                          WriteFile,
                          FlushFileBuffers,
                          SetFileInformationByHandle,
                          GetFileInformationByHandle,
                          NtQueryInformationFile,
                          GetFileInformationByHandleEx,
                          GetFileSizeEx,
                          GetFileType,
                          GetFinalPathNameByHandleW,
                          LockFileEx,
                          GetKernelObjectSecurity,
                          SetKernelObjectSecurity,
                          MoveFileExW,
                          ReplaceFileW,
                          CreateDirectoryW,
                          FindFirstFileW,
                          FindNextFileW,
                          FindClose,
                          CloseHandle,
                          Sleep,
                          RunsUnderWine,
                          RtlComputeCrc32};

}  // namespace

const Win32Calls& Win32() { return kReal; }

}  // namespace file_access
