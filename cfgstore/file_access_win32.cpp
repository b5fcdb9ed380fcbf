#include "cfgstore/file_access.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cfgstore/file_access_shared.h"

using namespace file_access;

namespace {

// ReadFile and WriteFile move at most a DWORD of bytes per call.
constexpr DWORD kMaxTransfer = 1u << 30;
// A scanner or backup tool holding the file lets go within about a second.
constexpr int kRetries = 20;
constexpr DWORD kRetryDelayMs = 50;

// UTF-8 to UTF-16 at the boundary, so any folder name works whatever the
// ANSI code page. Invalid UTF-8 names no file.
bool Widen(const char* path, std::wstring& out) {
  if (HasWildcard(path)) return false;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units <= 0) return false;
  out.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &out[0], units) != units) {
    return false;
  }
  out.resize(static_cast<size_t>(units - 1));
  return true;
}

bool FindEntry(const char* path, WIN32_FIND_DATAW* data) {
  std::wstring wide;
  if (!Widen(path, wide)) return false;
  HANDLE find = FindFirstFileW(wide.c_str(), data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  bool fault;
  size_t allowed = WriteAllowance(size, &fault);
  while (allowed > 0) {
    DWORD chunk = allowed > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(allowed);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    allowed -= written;
  }
  if (fault) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return true;
}

#ifdef PLIX_WRITE_FAULT_SEAM
void (*retryHook)(void*) = nullptr;
void* retryHookContext = nullptr;
ReplaceFault replaceFault = ReplaceFault::kNone;
bool stuckNewFile = false;
#endif

// The pause before another attempt at something another program holds.
void PauseBeforeRetry() {
#ifdef PLIX_WRITE_FAULT_SEAM
  if (retryHook) retryHook(retryHookContext);
#endif
  Sleep(kRetryDelayMs);
}

HANDLE OpenForReading(const std::wstring& wide) {
  return CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// OpenForReading, retrying a sharing violation: a scanner, backup or sync
// tool holds a file it just saw change for a moment. The error of the last
// attempt stays for the caller.
HANDLE OpenForReadingPatiently(const std::wstring& wide) {
  HANDLE file = OpenForReading(wide);
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < kRetries; ++attempt) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) break;
    PauseBeforeRetry();
    file = OpenForReading(wide);
  }
  return file;
}

// Only real disk files: names such as CON or a pipe open as devices.
bool IsDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

// A unique name beside the target, so the final move stays on one volume.
std::wstring TempNameFor(const std::wstring& target, unsigned attempt) {
  static unsigned counter = 0;
  unsigned mix = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (++counter << 16) ^ attempt;
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring name(target);
  name += L'.';
  for (int i = 0; i < 8; ++i) name += hex[(mix >> (i * 4)) & 15];
  name += L".tmp";
  return name;
}

// Sharing violations and access denials are how Windows reports a file
// another program holds open; ReplaceFileW reports it as a file it could
// not remove, both names left as they were.
bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

bool MoveIntoPlace(const std::wstring& from, const std::wstring& to, DWORD flags) {
#ifdef PLIX_WRITE_FAULT_SEAM
  if (stuckNewFile) {
    stuckNewFile = false;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
#endif
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH)) return true;
    if (!IsHeld(GetLastError()) || attempt >= kRetries) return false;
    PauseBeforeRetry();
  }
}

BOOL Replace(const std::wstring& target, const std::wstring& temp, const std::wstring& backup) {
#ifdef PLIX_WRITE_FAULT_SEAM
  // The states ReplaceFileW documents for its failures partway.
  const ReplaceFault fault = replaceFault;
  replaceFault = ReplaceFault::kNone;
  switch (fault) {
    case ReplaceFault::kNone:
      break;
    case ReplaceFault::kNothingMoved:
      SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
      return FALSE;
    case ReplaceFault::kNotRenamed:
      SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
      return FALSE;
    case ReplaceFault::kOldMovedAside:
    case ReplaceFault::kOldMovedAsideNewFileStuck:
      if (MoveFileExW(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        stuckNewFile = fault == ReplaceFault::kOldMovedAsideNewFileStuck;
        SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
      }
      return FALSE;
  }
#endif
  // The rights are already carried over by hand: an error merging them
  // again must not fail the save.
  return ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(),
                      REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr);
}

// Puts temp in the place of the existing target with ReplaceFileW, which on
// Windows keeps the target's identity (creation time, short name, streams,
// rights). The old file goes to a backup name first, so that whatever step
// fails, the name can be given the old or the new file whole; the backup is
// deleted at the end. On false temp is gone too, unless the old file could
// not be put back, when both stay: the only copies are not deleted.
bool ReplaceIntoPlace(const std::wstring& target, const std::wstring& temp) {
  const std::wstring backup = TempNameFor(target, 0);
  for (int attempt = 0;; ++attempt) {
    if (Replace(target, temp, backup)) break;
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The old file is at the backup name and the name is free.
      if (MoveIntoPlace(temp, target, 0)) break;
      if (!MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
      DeleteFileW(temp.c_str());
      return false;
    }
    if (!IsHeld(error) || attempt >= kRetries) {
      DeleteFileW(temp.c_str());
      return false;
    }
    PauseBeforeRetry();
  }
  DeleteFileW(backup.c_str());
  return true;
}

// Overwrites the file's bytes through the file itself: the new bytes from
// the start, then the end set to their length, then a flush. A sharing
// violation at open is retried as a replace is.
bool SaveInPlace(const std::wstring& target, const SaveBody& body) {
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0;; ++attempt) {
    file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_SHARING_VIOLATION || attempt >= kRetries) return false;
    PauseBeforeRetry();
  }
  bool ok = WriteBody(body, [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            SetEndOfFile(file) && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

// What the save must keep of the file it replaces.
struct Target {
  std::wstring path;  // the file a chain of symbolic links leads to, or the name
  bool exists = false;
  DWORD attributes = 0;
  DWORD links = 1;
  std::string security;  // the file's DACL, as a self-relative security descriptor
};

enum class Found { kFile, kMissing, kRefused, kRightsUnreadable };

// A name that opens as nothing may still be taken: by a symbolic link
// leading nowhere, which a save would replace with a plain file. Windows
// lists the link itself; Wine lists nothing but refuses to create the name.
bool NameIsFree(const std::wstring& name) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(name.c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    return false;
  }
  HANDLE probe = CreateFileW(name.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

bool ReadSecurity(HANDLE file, std::string* security) {
  security->resize(512);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = 0;
    if (GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &(*security)[0],
                                static_cast<DWORD>(security->size()), &needed)) {
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= security->size()) return false;
    security->resize(needed);
  }
  return false;
}

// Sets the DACL read by ReadSecurity on another file, protected from the
// folder's entries when it was.
bool GiveSecurity(HANDLE file, std::string& security) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(&security[0], &control, &revision)) return false;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (control & SE_DACL_PROTECTED) what |= PROTECTED_DACL_SECURITY_INFORMATION;
  return SetKernelObjectSecurity(file, what, &security[0]) != 0;
}

// Describes the file the name leads to through one handle, opened for its
// attributes and rights only, which no sharing mode denies. Each call here
// is a round trip to the Wine server, so it asks only what the save keeps.
Found DescribeTarget(Target* target) {
  HANDLE file = CreateFileW(target->path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return Found::kRightsUnreadable;
    if (error != ERROR_FILE_NOT_FOUND) return Found::kRefused;
    return NameIsFree(target->path) ? Found::kMissing : Found::kRefused;
  }
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  Found found = Found::kFile;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    found = Found::kRefused;
  } else if (!ReadSecurity(file, &target->security)) {
    found = Found::kRightsUnreadable;
  } else {
    target->exists = true;
    target->attributes = basic.FileAttributes;
    target->links = standard.NumberOfLinks;
    wchar_t path[MAX_PATH + 8];
    std::wstring longer;
    wchar_t* final = path;
    DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= MAX_PATH + 8) {
      longer.resize(length);
      final = &longer[0];
      length = GetFinalPathNameByHandleW(file, final, length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length >= longer.size()) length = 0;
    }
    // When the final name cannot be had, the name is used as it is.
    if (length > 0) target->path.assign(final, length);
  }
  CloseHandle(file);
  return found;
}

}  // namespace

int FileExists(const char* path) {
  WIN32_FIND_DATAW data;
  return FindEntry(path, &data) ? 1 : 0;
}

int64_t GetFileSizeByName(const char* path) {
  WIN32_FIND_DATAW data;
  if (!FindEntry(path, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

char* ReadWholeFile(const char* path, size_t* sizeOut) {
  std::wstring wide;
  if (!Widen(path, wide)) return nullptr;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  char* block = nullptr;
  LARGE_INTEGER length;
  if (IsDiskFile(file) && GetFileSizeEx(file, &length) && length.QuadPart < kMaxFileSize) {
    size_t size = static_cast<size_t>(length.QuadPart);
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      DWORD want = size - done > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(size - done);
      DWORD got = 0;
      if (!ReadFile(file, block + done, want, &got, nullptr) || got == 0) {
        std::free(block);
        block = nullptr;
        break;
      }
      done += got;
    }
    if (block) {
      block[size] = '\0';
      if (sizeOut) *sizeOut = size;
    }
  }
  CloseHandle(file);
  return block;
}

size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset,
                     size_t size, int createMode) {
  std::wstring wide;
  if (!Widen(path, wide)) return 0;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                            createMode == 1 ? CREATE_ALWAYS : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER move;
  move.QuadPart = offset;
  if (seekMode >= 0 && seekMode <= 2) SetFilePointerEx(file, move, nullptr, method[seekMode]);
  LARGE_INTEGER zero, start, end;
  zero.QuadPart = 0;
  bool known = SetFilePointerEx(file, zero, &start, FILE_CURRENT) != 0;
  WriteAll(file, static_cast<const char*>(data), size);
  known = known && SetFilePointerEx(file, zero, &end, FILE_CURRENT) != 0;
  CloseHandle(file);
  return known && end.QuadPart > start.QuadPart ? static_cast<size_t>(end.QuadPart - start.QuadPart)
                                                : 0;
}

bool file_access::SaveBodyAtomic(const char* path, const SaveBody& body) {
  Target target;
  if (!Widen(path, target.path)) return false;
  switch (DescribeTarget(&target)) {
    case Found::kRefused:
      return false;
    case Found::kRightsUnreadable:
      // A new file could not be given rights nobody can read; the file
      // itself keeps them.
      return SaveInPlace(target.path, body);
    case Found::kFile:
    case Found::kMissing:
      break;
  }
  // ReplaceFileW refuses a read-only file, MoveFileExW (on Wine at least)
  // replaces it: refuse here.
  if (target.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  // A replace would give this name a new file and leave the other names on
  // the old one.
  if (target.links > 1) return SaveInPlace(target.path, body);
  const DWORD keep =
      target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);

  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temp = TempNameFor(target.path, attempt);
    file = CreateFileW(temp.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW,
                       keep ? keep : FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      // A folder that allows no new file may still allow writing the file.
      if (target.exists && error == ERROR_ACCESS_DENIED) return SaveInPlace(target.path, body);
      return false;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return false;

  // Wine's ReplaceFileW keeps no rights, and a new file has the folder's:
  // the old file's DACL (its protection included) goes on the new one here.
  // A file created with it would have it cut by the Unix umask under Wine.
  if (target.exists && !GiveSecurity(file, target.security)) {
    CloseHandle(file);
    DeleteFileW(temp.c_str());
    return SaveInPlace(target.path, body);
  }
  bool ok = WriteBody(body, [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (!ok) {
    DeleteFileW(temp.c_str());
    return false;
  }
  if (target.exists) return ReplaceIntoPlace(target.path, temp);
  // A file made meanwhile under the name is not overwritten.
  if (MoveIntoPlace(temp, target.path, 0)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  std::wstring wide;
  if (!Widen(path, wide)) return -1;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? -1 : 0;
  }
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  int result = buffer && IsDiskFile(file) ? 1 : 0;
  while (result == 1) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(kChunkSize), &got, nullptr)) result = 0;
    if (result == 0 || got == 0 || !sink(context, buffer, got)) break;
  }
  std::free(buffer);
  CloseHandle(file);
  return result;
}

#ifdef PLIX_WRITE_FAULT_SEAM
void SetReplaceFaultForTest(ReplaceFault fault) { replaceFault = fault; }

void SetRetryHookForTest(void (*hook)(void* context), void* context) {
  retryHook = hook;
  retryHookContext = context;
}
#endif
