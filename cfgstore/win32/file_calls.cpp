/*
 * Turns the portable journal's file operations into calls through the Win32() table and gathers
 * them in one FileCalls. Reads and writes first move the handle's file pointer, so two threads
 * must not use one handle at the same time. Creating, opening, removing, flushing and closing
 * journals go to journal_folder.cpp, which tracks the newest journal until its first flush.
 * Operations that return false leave the reason in the thread's last error.
 */
#include "cfgstore/win32/file_calls.h"

#include <windows.h>

#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/journal_folder.h"

namespace file_access {

namespace {

// ReadFile and WriteFile move at most a DWORD of bytes per call.
constexpr size_t kMaxTransfer = 1u << 30;

HANDLE Handle(FileRef file) { return reinterpret_cast<HANDLE>(file); }

// Splits the offset into 32-bit halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A seek and a plain call: under Wine a read or write given its offset in
// an OVERLAPPED costs a round trip to the server more (to queue a
// completion), a seek none.
bool SeekTo(FileRef file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN) != 0;
}

bool ReadAt(FileRef file, uint64_t offset, void* data, size_t size, size_t* got) {
  *got = 0;
  DWORD read = 0;
  // At most 1 GiB is read per call, and reading at the end of the file succeeds with 0 bytes, so
  // the caller must go by *got.
  const DWORD want = size > kMaxTransfer ? static_cast<DWORD>(kMaxTransfer) : static_cast<DWORD>(size);
  if (!SeekTo(file, offset) || !Win32().readFile(Handle(file), data, want, &read, nullptr)) return false;
  *got = read;
  return true;
}

bool WriteAt(FileRef file, uint64_t offset, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (!SeekTo(file, offset)) return false;
  while (size > 0) {
    const DWORD chunk = size > kMaxTransfer ? static_cast<DWORD>(kMaxTransfer) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!Win32().writeFile(Handle(file), bytes, chunk, &written, nullptr)) return false;
    // A success that moved nothing would repeat this loop forever, and it sets no error of its
    // own.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool SizeOf(FileRef file, uint64_t* size) {
  LARGE_INTEGER length;
  if (!Win32().getFileSizeEx(Handle(file), &length)) return false;
  *size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

bool CutTo(FileRef file, uint64_t size) {
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return Win32().setFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end) != 0;
}

// Goes through FlushFile so that a new journal's first flush reaches its folder too.
bool Flush(FileRef file) { return FlushFile(Handle(file)); }

// As DescribeTarget identifies a file: its index, the volume left to its
// name.
bool Identify(FileRef file, FileId* id) {
  IO_STATUS_BLOCK io;
  LARGE_INTEGER index;
  // A negative NTSTATUS is a failure, and this call does not set the last error, so one is put
  // there.
  if (Win32().ntQueryInformationFile(Handle(file), &io, &index, sizeof index, FileInternalInformation) < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *id = {0, static_cast<uint64_t>(index.QuadPart)};
  return true;
}

bool LockForSave(FileRef file) {
  OVERLAPPED at = At(kSaveLockOffset);
  // Locks a single byte and fails at once instead of waiting; the lock lasts until the handle is
  // closed.
  return Win32().lockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// CloseFile also forgets an unflushed journal, whose handle value the system may reuse for another
// file.
void Close(FileRef file) { CloseFile(Handle(file)); }

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // The length parameter is an INT, so larger data goes in pieces, each continuing from the last
  // result; size 0 returns crc unchanged.
  while (size > 0) {
    const INT piece = size > kMaxTransfer ? static_cast<INT>(kMaxTransfer) : static_cast<INT>(size);
    crc = Win32().crc32(crc, bytes, piece);
    bytes += piece;
    size -= static_cast<size_t>(piece);
  }
  return crc;
}

uint32_t LastError() { return GetLastError(); }

void PutLastError(uint32_t error) { SetLastError(error); }

const FileCalls kCalls = {ReadAt,        WriteAt,     SizeOf, CutTo, Flush,     Identify,    LockForSave,
                          CreateJournal, OpenJournal, RemoveJournal, Close, LastError, PutLastError, Crc32};

}  // namespace

const FileCalls& Win32FileCalls() { return kCalls; }

}  // namespace file_access
