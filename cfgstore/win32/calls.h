// The Win32 calls through which the store reads and changes files, in one
// table: the product links the real ones (calls.cpp), the store's test
// variant fakes in their place (calls_fakes.cpp). Internal to the store.
#pragma once

#include <windows.h>
#include <winternl.h>

namespace file_access {

struct Win32Calls {
  HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* flushFileBuffers)(HANDLE);
  BOOL(WINAPI* setFileInformationByHandle)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
  BOOL(WINAPI* getFileInformationByHandle)(HANDLE, LPBY_HANDLE_FILE_INFORMATION);
  // The file's index alone (FileInternalInformation): under Wine a look
  // that names the volume serial costs a request to the mount manager.
  NTSTATUS(NTAPI* ntQueryInformationFile)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  BOOL(WINAPI* getFileInformationByHandleEx)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
  BOOL(WINAPI* getFileSizeEx)(HANDLE, PLARGE_INTEGER);
  DWORD(WINAPI* getFileType)(HANDLE);
  DWORD(WINAPI* getFinalPathNameByHandle)(HANDLE, LPWSTR, DWORD, DWORD);
  BOOL(WINAPI* lockFileEx)(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED);
  BOOL(WINAPI* getKernelObjectSecurity)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, DWORD, LPDWORD);
  BOOL(WINAPI* setKernelObjectSecurity)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
  BOOL(WINAPI* moveFileEx)(LPCWSTR, LPCWSTR, DWORD);
  BOOL(WINAPI* replaceFile)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID);
  BOOL(WINAPI* createDirectory)(LPCWSTR, LPSECURITY_ATTRIBUTES);
  HANDLE(WINAPI* findFirstFile)(LPCWSTR, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* findNextFile)(HANDLE, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* findClose)(HANDLE);
  BOOL(WINAPI* closeHandle)(HANDLE);
  // The pause before another attempt at a file another program holds.
  void(WINAPI* sleep)(DWORD);
  // Whether the tool runs under Wine, which decides how a save is made.
  bool (*underWine)();
  DWORD(WINAPI* crc32)(DWORD, const BYTE*, INT);
};

// The table the store calls through.
const Win32Calls& Win32();

// True when ntdll carries Wine's own export: Wine says so nowhere else.
bool RunsUnderWine();

}  // namespace file_access
