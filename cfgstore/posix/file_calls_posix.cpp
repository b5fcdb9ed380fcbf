// The journal's file calls on POSIX, and the saver's own folder the
// journals live in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cfgstore/journal.h"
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

// $XDG_STATE_HOME/plixcfg, or ~/.local/state/plixcfg: the saver's own,
// used only when the descriptor shows it belongs to the saver and no one
// else may enter it. make creates what is missing of it, mode 0700.
int OpenUserFolder(bool make) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (state && state[0] == '/') {
    folder = state;
  } else if (home && home[0] == '/') {
    folder = std::string(home) + "/.local/state";
  } else {
    errno = ENOENT;
    return -1;
  }
  folder += "/plixcfg";
  int fd = OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
  if (fd < 0 && errno == ENOENT && make) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
      const std::string part = folder.substr(0, slash);
      if (os.mkdirAt(AT_FDCWD, part.c_str(), 0700) != 0 && errno != EEXIST) return -1;
      if (slash == std::string::npos) break;
    }
    fd = OpenAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
  }
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// The journals open now, with the folder and name each is deleted by: a
// name only the saver may change, in a folder only the saver may enter.
struct OpenJournal {
  int fd = -1;
  int folder = -1;
  char name[kJournalNameSize] = {};
};
OpenJournal openJournals[4];

FileRef Keep(int fd, int folder, const char* name) {
  for (OpenJournal& slot : openJournals) {
    if (slot.fd < 0) {
      slot.fd = fd;
      slot.folder = folder;
      std::snprintf(slot.name, sizeof slot.name, "%s", name);
      return fd;
    }
  }
  close(fd);
  close(folder);
  errno = EMFILE;
  return kNoFile;
}

OpenJournal* Kept(FileRef file) {
  for (OpenJournal& slot : openJournals) {
    if (slot.fd >= 0 && slot.fd == file) return &slot;
  }
  return nullptr;
}

FileRef CreateJournal(const char* name) {
  const int folder = OpenUserFolder(true);
  if (folder < 0) return kNoFile;
  const int fd = OpenAt(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  // The journal's name must outlive a power cut before the file is touched.
  if (fd < 0 || os.fsync(folder) != 0) {
    const int error = errno;
    if (fd >= 0) {
      os.unlinkAt(folder, name, 0);
      close(fd);
    }
    close(folder);
    errno = error;
    return kNoFile;
  }
  return Keep(fd, folder, name);
}

FileRef OpenJournalNamed(const char* name, bool* absent) {
  *absent = false;
  const int folder = OpenUserFolder(false);
  if (folder < 0) {
    *absent = errno == ENOENT;
    return kNoFile;
  }
  const int fd = OpenAt(folder, name, O_RDONLY | O_NOFOLLOW, 0);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    *absent = fd < 0 && errno == ENOENT;
    if (fd >= 0) close(fd);
    close(folder);
    return kNoFile;
  }
  return Keep(fd, folder, name);
}

void Close(FileRef file) {
  if (OpenJournal* kept = Kept(file)) {
    close(kept->folder);
    *kept = OpenJournal();
  }
  close(static_cast<int>(file));
}

bool RemoveJournal(FileRef journal) {
  OpenJournal* kept = Kept(journal);
  bool removed = false;
  if (kept) {
    struct stat open, named;
    removed = fstat(kept->fd, &open) == 0 && fstatat(kept->folder, kept->name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
              open.st_dev == named.st_dev && open.st_ino == named.st_ino &&
              os.unlinkAt(kept->folder, kept->name, 0) == 0;
  } else {
    errno = EBADF;
  }
  const int error = errno;
  Close(journal);
  errno = error;
  return removed;
}

uint32_t LastError() { return static_cast<uint32_t>(errno); }

void SetLastError(uint32_t error) { errno = static_cast<int>(error); }

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  return static_cast<uint32_t>(::crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

}  // namespace

const FileCalls kFileCallsPosix = {ReadAt,        WriteAt,        SizeOf,        CutTo, Flush,     Identify,
                                   LockForSave,   CreateJournal,  OpenJournalNamed, RemoveJournal, Close,
                                   LastError,     SetLastError,   Crc32};

}  // namespace file_access
