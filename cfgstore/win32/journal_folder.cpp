#include "cfgstore/win32/journal_folder.h"

#include <windows.h>

#include <string>

#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/rights.h"

namespace file_access {

namespace {

HANDLE Handle(FileRef file) { return reinterpret_cast<HANDLE>(file); }
FileRef Ref(HANDLE handle) { return reinterpret_cast<FileRef>(handle); }

// The folder, opened once a process (again when LOCALAPPDATA names
// another) and checked on that handle, which stays open without sharing
// delete, so the folder stays where it was checked.
struct Folder {
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

// The journal made last, until its first flush.
HANDLE unflushedName = INVALID_HANDLE_VALUE;

std::wstring FolderPath() {
  wchar_t base[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(base, n) + L"\\plixcfg";
}

// The folder's handle, made and checked: a folder of the saver's own, not
// a link, that only the saver may use. One the saver owns but others may
// use (an earlier version made it with the default rights) is given the
// saver's alone first. INVALID_HANDLE_VALUE when there is none such.
HANDLE TheFolder() {
  static Folder folder;
  const std::wstring path = FolderPath();
  if (folder.handle != INVALID_HANDLE_VALUE && path == folder.path) return folder.handle;
  if (folder.handle != INVALID_HANDLE_VALUE) Win32().closeHandle(folder.handle);
  folder = Folder();
  SECURITY_ATTRIBUTES* rights = SaverOnlyRights(true);
  if (path.empty() || !rights) return INVALID_HANDLE_VALUE;
  if (!Win32().createDirectory(path.c_str(), rights) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = Win32().createFile(path.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  FILE_BASIC_INFO basic;
  bool ok = Win32().getFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
            (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  if (ok && !OnlySaverMayUse(handle)) {
    // The owner goes with it where the rights name one (under Wine, so
    // the mode comes out as the owner's alone).
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    if (GetSecurityDescriptorOwner(rights->lpSecurityDescriptor, &owner, &defaulted) && owner) {
      what |= OWNER_SECURITY_INFORMATION;
    }
    // Through a second handle: the first, held without sharing delete,
    // keeps the name on this folder, and setting an owner needs a right
    // Windows gives its owner only where an entry grants it.
    HANDLE change = Win32().createFile(
        path.c_str(), READ_CONTROL | WRITE_DAC | (what & OWNER_SECURITY_INFORMATION ? WRITE_OWNER : 0),
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ok = change != INVALID_HANDLE_VALUE && Win32().setKernelObjectSecurity(change, what, rights->lpSecurityDescriptor);
    if (change != INVALID_HANDLE_VALUE) Win32().closeHandle(change);
    ok = ok && OnlySaverMayUse(handle);
  }
  if (!ok) {
    Win32().closeHandle(handle);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  folder.path = path;
  folder.handle = handle;
  return handle;
}

std::wstring JournalPath(const char* name) {
  std::wstring path = FolderPath() + L"\\";
  for (const char* c = name; *c; ++c) path += static_cast<wchar_t>(*c);
  return path;
}

}  // namespace

FileRef CreateJournal(const char* name) {
  SECURITY_ATTRIBUTES* rights = SaverOnlyRights(false);
  if (TheFolder() == INVALID_HANDLE_VALUE || !rights) return kNoFile;
  // A new name only: nothing there is written over or followed.
  HANDLE journal = Win32().createFile(JournalPath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                      rights, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (journal == INVALID_HANDLE_VALUE) return kNoFile;
  unflushedName = journal;
  return Ref(journal);
}

void CloseFile(HANDLE file) {
  if (file == unflushedName) unflushedName = INVALID_HANDLE_VALUE;
  Win32().closeHandle(file);
}

bool FlushFile(HANDLE file) {
  if (!Win32().flushFileBuffers(file)) return false;
  if (file == unflushedName) {
    unflushedName = INVALID_HANDLE_VALUE;
    // Where a folder cannot be flushed its file system keeps names itself.
    Win32().flushFileBuffers(TheFolder());
  }
  return true;
}

FileRef OpenJournal(const char* name, bool* absent) {
  *absent = false;
  if (TheFolder() == INVALID_HANDLE_VALUE) {
    // No folder of the saver's to trust: no journal of the saver's either.
    *absent = true;
    return kNoFile;
  }
  HANDLE journal = Win32().createFile(JournalPath(name).c_str(), GENERIC_READ | DELETE | READ_CONTROL, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                      nullptr);
  if (journal == INVALID_HANDLE_VALUE) {
    *absent = GetLastError() == ERROR_FILE_NOT_FOUND;
    return kNoFile;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool mine = Win32().getFileType(journal) == FILE_TYPE_DISK &&
                    Win32().getFileInformationByHandle(journal, &info) && info.nNumberOfLinks == 1 &&
                    !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                    OnlySaverMayUse(journal);
  if (!mine) {
    Win32().closeHandle(journal);
    SetLastError(ERROR_ACCESS_DENIED);
    return kNoFile;
  }
  return Ref(journal);
}

bool RemoveJournal(FileRef journal) {
  if (Handle(journal) == unflushedName) unflushedName = INVALID_HANDLE_VALUE;
  FILE_DISPOSITION_INFO gone = {TRUE};
  const bool ok = Win32().setFileInformationByHandle(Handle(journal), FileDispositionInfo, &gone, sizeof gone);
  const DWORD error = GetLastError();
  Win32().closeHandle(Handle(journal));
  if (!ok) SetLastError(error);
  return ok;
}

}  // namespace file_access
