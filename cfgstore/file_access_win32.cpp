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
    Sleep(kRetryDelayMs);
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

bool MoveIntoPlace(const std::wstring& temp, const std::wstring& target) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) ||
        attempt >= kRetries) {
      return false;
    }
    Sleep(kRetryDelayMs);
  }
}

// Follows a symbolic link to the file it finally leads to: *target becomes
// that file's path, *attributes and *links describe it. The file is opened
// for its attributes only, which no sharing mode denies. When it cannot be
// opened the name is used as it is.
void DescribeTarget(std::wstring* target, DWORD* attributes, DWORD* links) {
  HANDLE file = CreateFileW(target->c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    *attributes = info.dwFileAttributes;
    *links = info.nNumberOfLinks;
  }
  DWORD room = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (room > 0) {
    std::wstring final(room, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, &final[0], room, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < room) {
      final.resize(length);
      *target = final;
    }
  }
  CloseHandle(file);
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
    Sleep(kRetryDelayMs);
  }
  bool ok = WriteBody(body, [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            SetEndOfFile(file) && FlushFileBuffers(file);
  return CloseHandle(file) && ok;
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
  std::wstring target;
  if (!Widen(path, target)) return false;
  DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  DWORD keep = 0;
  DWORD links = 1;
  if (exists) {
    DescribeTarget(&target, &attributes, &links);
    // MoveFileExW (on Wine at least) replaces a read-only file: refuse here.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
    keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  // A move would give this name a new file and leave the other names on the
  // old one.
  if (links > 1) return SaveInPlace(target, body);

  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    temp = TempNameFor(target, attempt);
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       keep ? keep : FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      // A folder that allows no new file may still allow writing the file.
      if (exists && error == ERROR_ACCESS_DENIED) return SaveInPlace(target, body);
      return false;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return false;

  bool ok = WriteBody(body, [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  ok = ok && MoveIntoPlace(temp, target);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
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

