// The journal's file calls on POSIX, one table of them (file_calls.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include "cfgstore/posix/journal_folder.h"
#include "cfgstore/posix/posix_calls.h"

namespace file_access {

namespace {

const PosixCalls& os = kPosixCalls;

bool ReadAt(FileRef file, uint64_t offset, void* data, size_t size, size_t* got) {
  ssize_t n;
  do {
    n = os.pread(static_cast<int>(file), data, size, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  *got = n > 0 ? static_cast<size_t>(n) : 0;
  return n >= 0;
}

bool WriteAt(FileRef file, uint64_t offset, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = os.pwrite(static_cast<int>(file), bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SizeOf(FileRef file, uint64_t* size) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool CutTo(FileRef file, uint64_t size) { return os.ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0; }

bool Flush(FileRef file) { return os.fsync(static_cast<int>(file)) == 0; }

bool Identify(FileRef file, FileId* id) {
  struct stat st;
  if (fstat(static_cast<int>(file), &st) != 0) return false;
  *id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

// An open file description's lock: it belongs to this descriptor, not to
// the process, so another descriptor of the same file (a second saver in
// this process, or a read that closes its own) neither shares nor drops
// it; and it excludes Wine's record locks on the same byte.
bool LockForSave(FileRef file) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kSaveLockOffset);
  lock.l_len = 1;
#ifdef F_OFD_SETLK
  return os.lock(static_cast<int>(file), F_OFD_SETLK, &lock) == 0;
#else
  return os.lock(static_cast<int>(file), F_SETLK, &lock) == 0;
#endif
}

uint32_t LastError() { return static_cast<uint32_t>(errno); }

void SetLastError(uint32_t error) { errno = static_cast<int>(error); }

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  return static_cast<uint32_t>(::crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}


}  // namespace

const FileCalls kFileCallsPosix = {ReadAt,      WriteAt,       SizeOf,           CutTo,         Flush,
                                   Identify,    LockForSave,   CreateJournal,    OpenJournalNamed,
                                   RemoveJournal, Close,       LastError,        SetLastError,  Crc32};

}  // namespace file_access
