// The plain file calls of the Win32 half: looks, reads and the unsafe
// write kept for the library's users.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/file_access_shared.h"
#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/paths.h"

using namespace file_access;

namespace {

// ReadFile and WriteFile move at most a DWORD of bytes per call.
constexpr DWORD kMaxTransfer = 1u << 30;
// A scanner or backup tool holding the file lets go within about a second.
constexpr int kRetries = 20;
constexpr DWORD kRetryDelayMs = 50;

HANDLE OpenForReading(const std::wstring& wide) {
  return Win32().createFile(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// OpenForReading, retrying a sharing violation: a scanner, backup or sync
// tool holds a file it just saw change for a moment. The error of the last
// attempt stays for the caller.
HANDLE OpenForReadingPatiently(const std::wstring& wide) {
  HANDLE file = OpenForReading(wide);
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < kRetries; ++attempt) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) break;
    Win32().sleep(kRetryDelayMs);
    file = OpenForReading(wide);
  }
  return file;
}

// Only real disk files: names such as CON or a pipe open as devices.
bool IsDiskFile(HANDLE file) { return Win32().getFileType(file) == FILE_TYPE_DISK; }

bool FindEntryOf(const char* path, WIN32_FIND_DATAW* data) {
  std::wstring wide;
  return Widen(path, wide) && FindEntry(wide, data);
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!Win32().writeFile(file, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Streams an open file from its position to its end through sink: 1 when
// it was read to its end or sink stopped it, 0 when it could not be read.
int ReadThrough(HANDLE file, ChunkSink sink, void* context) {
  LARGE_INTEGER size;
  const size_t chunk =
      ReadChunkFor(Win32().getFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : kChunkSize);
  char* buffer = static_cast<char*>(std::malloc(chunk));
  int result = buffer ? 1 : 0;
  while (result == 1) {
    DWORD got = 0;
    if (!Win32().readFile(file, buffer, static_cast<DWORD>(chunk), &got, nullptr)) result = 0;
    if (result == 0 || got == 0 || !sink(context, buffer, got)) break;
  }
  std::free(buffer);
  return result;
}

}  // namespace

int FileExists(const char* path) {
  WIN32_FIND_DATAW data;
  return FindEntryOf(path, &data) ? 1 : 0;
}

int64_t GetFileSizeByName(const char* path) {
  WIN32_FIND_DATAW data;
  if (!FindEntryOf(path, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

char* ReadWholeFile(const char* path, size_t* sizeOut) {
  std::wstring wide;
  if (!Widen(path, wide)) return nullptr;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  char* block = nullptr;
  LARGE_INTEGER length;
  if (IsDiskFile(file) && Win32().getFileSizeEx(file, &length) && length.QuadPart < kMaxFileSize) {
    size_t size = static_cast<size_t>(length.QuadPart);
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      DWORD want = size - done > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(size - done);
      DWORD got = 0;
      if (!Win32().readFile(file, block + done, want, &got, nullptr) || got == 0) {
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
  Win32().closeHandle(file);
  return block;
}

size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset, size_t size, int createMode) {
  std::wstring wide;
  if (!Widen(path, wide)) return 0;
  HANDLE file = Win32().createFile(wide.c_str(), GENERIC_WRITE, 0, nullptr, createMode == 1 ? CREATE_ALWAYS : OPEN_ALWAYS,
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
  Win32().closeHandle(file);
  return known && end.QuadPart > start.QuadPart ? static_cast<size_t>(end.QuadPart - start.QuadPart) : 0;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  std::wstring wide;
  if (!Widen(path, wide)) return -1;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? -1 : 0;
  }
  const int result = IsDiskFile(file) ? ReadThrough(file, sink, context) : 0;
  Win32().closeHandle(file);
  return result;
}
