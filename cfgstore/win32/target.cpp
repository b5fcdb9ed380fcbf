#include "cfgstore/win32/target.h"

#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/paths.h"

namespace file_access {

namespace {

// A name that opens as nothing may still be taken: by a symbolic link
// leading nowhere, which a save would replace with a plain file. Windows
// lists the link itself; Wine lists nothing but refuses to create the name.
bool NameIsFree(const std::wstring& name) {
  WIN32_FIND_DATAW data;
  if (FindEntry(name, &data)) return false;
  HANDLE probe = Win32().createFile(name.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  Win32().closeHandle(probe);
  return true;
}

}  // namespace

void Target::Close() {
  if (handle != INVALID_HANDLE_VALUE) Win32().closeHandle(handle);
  handle = INVALID_HANDLE_VALUE;
  forWriting = false;
}

Found DescribeTarget(Target* target, bool forWriting, bool probe) {
  const Win32Calls& os = Win32();
  HANDLE file = INVALID_HANDLE_VALUE;
  if (forWriting) {
    file = os.createFile(target->path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    target->forWriting = file != INVALID_HANDLE_VALUE;
  }
  if (file == INVALID_HANDLE_VALUE) {
    file = os.createFile(target->path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return Found::kRightsUnreadable;
    if (error != ERROR_FILE_NOT_FOUND) return Found::kRefused;
    return !probe || NameIsFree(target->path) ? Found::kMissing : Found::kRefused;
  }
  target->handle = file;
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  IO_STATUS_BLOCK io;
  LARGE_INTEGER index;
  if (os.getFileType(file) != FILE_TYPE_DISK ||
      !os.getFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !os.getFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
      os.ntQueryInformationFile(file, &io, &index, sizeof index, FileInternalInformation) < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return Found::kRefused;
  }
  target->exists = true;
  target->attributes = basic.FileAttributes;
  target->links = standard.NumberOfLinks;
  target->size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  // The volume is left out: the file's final name, which the journal
  // holds beside it, names the drive.
  target->id = {0, static_cast<uint64_t>(index.QuadPart)};
  // When the final name cannot be had, the name is used as it is.
  const std::wstring final = FinalPathOf(file);
  if (!final.empty()) target->path = final;
  return Found::kFile;
}

}  // namespace file_access
