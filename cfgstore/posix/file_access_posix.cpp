#include "cfgstore/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "cfgstore/file_access_shared.h"

using namespace file_access;

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  bool fault;
  size_t allowed = WriteAllowance(size, &fault);
  while (allowed > 0) {
    ssize_t n = write(fd, data, allowed);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    allowed -= static_cast<size_t>(n);
  }
  if (fault) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

// O_NONBLOCK: a FIFO under the name must not hang the open; what is not a
// regular file is then refused on the descriptor.
int OpenAt(int folder, const char* name, int flags) {
  int fd;
  do {
    fd = openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenForReading(const char* path) { return OpenAt(AT_FDCWD, path, O_RDONLY); }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int FileExists(const char* path) {
  struct stat st;
  return !HasWildcard(path) && stat(path, &st) == 0 ? 1 : 0;
}

int64_t GetFileSizeByName(const char* path) {
  struct stat st;
  if (HasWildcard(path) || stat(path, &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

char* ReadWholeFile(const char* path, size_t* sizeOut) {
  if (HasWildcard(path)) return nullptr;
  int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  char* block = nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < kMaxFileSize) {
    size_t size = static_cast<size_t>(st.st_size);
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      ssize_t n = read(fd, block + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        std::free(block);
        block = nullptr;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (block) {
      block[size] = '\0';
      if (sizeOut) *sizeOut = size;
    }
  }
  close(fd);
  return block;
}

size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset,
                     size_t size, int createMode) {
  if (HasWildcard(path)) return 0;
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (createMode == 1 ? O_TRUNC : 0);
  int fd = open(path, flags, 0666);
  if (fd < 0) return 0;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (seekMode >= 0 && seekMode <= 2) lseek(fd, static_cast<off_t>(offset), whence[seekMode]);
  off_t start = lseek(fd, 0, SEEK_CUR);
  WriteAll(fd, static_cast<const char*>(data), size);
  off_t end = lseek(fd, 0, SEEK_CUR);
  close(fd);
  return start >= 0 && end > start ? static_cast<size_t>(end - start) : 0;
}

namespace {

// The file a save changes, held open: its folder and name (the end of the
// chain of links from the path, so a link stays a link), and, when it
// exists, a descriptor open for writing that every later step acts through.
struct Target {
  std::string folderPath;
  std::string name;
  int folder = -1;
  int fd = -1;  // -1: no file of that name
  struct stat st = {};

  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    if (fd >= 0) close(fd);
    if (folder >= 0) close(folder);
  }
};

enum class Opened { kOpen, kMissing, kRefused };

// Opens what path finally leads to. Refused: a link leading nowhere (a save
// would replace the link with a plain file), what is not a regular file, a
// file the saver may not write (the open asks with the effective ids), and
// a file no one may write (read-only, which even root's save respects).
Opened OpenTarget(const char* path, Target* t) {
  struct stat st;
  std::string full;
  if (stat(path, &st) == 0) {
    char* resolved = realpath(path, nullptr);
    if (!resolved) return Opened::kRefused;
    full = resolved;
    std::free(resolved);
  } else {
    const int error = errno;
    if (error != ENOENT || lstat(path, &st) == 0) {
      errno = error;
      return Opened::kRefused;
    }
    full = path;
  }
  const size_t slash = full.rfind('/');
  t->folderPath = slash == std::string::npos ? "." : full.substr(0, slash == 0 ? 1 : slash);
  t->name = slash == std::string::npos ? full : full.substr(slash + 1);
  t->folder = OpenAt(AT_FDCWD, t->folderPath.c_str(), O_RDONLY | O_DIRECTORY);
  if (t->folder < 0) return Opened::kRefused;
  // No link is followed past the one realpath resolved: one put there
  // meanwhile is not the file that was asked for.
  t->fd = OpenAt(t->folder, t->name.c_str(), O_RDWR | O_NOFOLLOW);
  if (t->fd < 0) return errno == ENOENT ? Opened::kMissing : Opened::kRefused;
  if (fstat(t->fd, &t->st) != 0) return Opened::kRefused;
  if (!S_ISREG(t->st.st_mode)) {
    errno = EINVAL;
    return Opened::kRefused;
  }
  if ((t->st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return Opened::kRefused;
  }
  return Opened::kOpen;
}

// One saver of a file at a time, across processes and users: an open file
// description's write lock on the whole file (Wine's byte-range locks are
// Unix record locks too, and the two kinds exclude each other). Another
// save holding it is waited out for about a second.
bool LockWholeFile(int fd) {
  for (int wait = 0;; ++wait) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
#else
    if (fcntl(fd, F_SETLK, &lock) == 0) return true;
#endif
    if ((errno != EAGAIN && errno != EACCES) || wait == 50) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Locks the target, and opens it again when, before the lock came, another
// saver put a new file under its name.
Opened OpenAndLockTarget(const char* path, Target* t) {
  for (int round = 0;; ++round) {
    Opened opened = OpenTarget(path, t);
    if (opened != Opened::kOpen) return opened;
    if (!LockWholeFile(t->fd)) return Opened::kRefused;
    struct stat now;
    if (fstatat(t->folder, t->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, t->st)) {
      return Opened::kOpen;
    }
    if (round == 3) {
      errno = EAGAIN;
      return Opened::kRefused;
    }
    close(t->fd);
    close(t->folder);
    t->fd = t->folder = -1;
  }
}

bool WriteAtStart(int fd, const SaveBody& body, size_t chunk, off_t* length) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  *length = 0;
  return WriteBody(body, chunk, [fd, length](const char* data, size_t size) {
    if (!WriteAll(fd, data, size)) return false;
    *length += static_cast<off_t>(size);
    return true;
  });
}

// Overwrites the file's bytes through its own descriptor: the new bytes from
// the start, then the end cut to their length, then a flush.
bool SaveInPlace(const Target& t, const SaveBody& body) {
  off_t length = 0;
  return WriteAtStart(t.fd, body, SaveChunkFor(static_cast<uint64_t>(t.st.st_size)), &length) &&
         ftruncate(t.fd, length) == 0 && fsync(t.fd) == 0;
}

// A replace's new file beside the target, so the rename stays on one volume:
// created only if no entry has that name (a planted one is skipped, never
// followed), readable by the saver alone until it is given its mode.
int CreateTemp(const Target& t, std::string* name) {
  static std::mt19937 random(std::random_device{}());
  static const char hex[] = "0123456789abcdef";
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = t.name + '.';
    const uint32_t mix = static_cast<uint32_t>(random());
    for (int i = 0; i < 8; ++i) *name += hex[(mix >> (i * 4)) & 15];
    *name += ".tmp";
    const int fd = OpenAt(t.folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The mode a new file gets from the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// Removes the temp made by this save, if its name still leads to it.
void RemoveTemp(const Target& t, const std::string& name, int fd) {
  struct stat made, named;
  if (fstat(fd, &made) == 0 && fstatat(t.folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(made, named)) {
    unlinkat(t.folder, name.c_str(), 0);
  }
}

bool HasExtendedAttributes(int fd) {
  const ssize_t size = flistxattr(fd, nullptr, 0);
  return size > 0;
}

enum class Way { kReplace, kInPlace, kFailed };

// The one place that says which way a save takes. A rename gives the name a
// new file, so it is taken only where the new file can be all the old one
// was but its inode: an existing file is written in place when another user
// owns it, when it has a second name or any extended attribute (ACLs among
// them), when its group cannot be given to a new file, and when its folder
// allows no new file. Everything else, and a file not there yet, is
// replaced. *temp is the new file, made and given its group and mode before
// any byte, when the way is kReplace.
Way ChooseSaveWay(const Target& t, int* temp, std::string* tempName) {
  const bool exists = t.fd >= 0;
  if (exists && (t.st.st_uid != geteuid() || t.st.st_nlink > 1 || HasExtendedAttributes(t.fd))) {
    return Way::kInPlace;
  }
  *temp = CreateTemp(t, tempName);
  if (*temp < 0) return exists && (errno == EACCES || errno == EPERM) ? Way::kInPlace : Way::kFailed;
  struct stat made;
  if (exists && fstat(*temp, &made) == 0 && made.st_gid != t.st.st_gid && fchown(*temp, static_cast<uid_t>(-1), t.st.st_gid) != 0) {
    RemoveTemp(t, *tempName, *temp);
    close(*temp);
    *temp = -1;
    return Way::kInPlace;
  }
  if (fchmod(*temp, exists ? t.st.st_mode & 07777 : NewFileMode()) != 0) {
    RemoveTemp(t, *tempName, *temp);
    close(*temp);
    *temp = -1;
    return Way::kFailed;
  }
  return Way::kReplace;
}

bool Replace(const Target& t, const SaveBody& body, int fd, const std::string& tempName) {
  const bool exists = t.fd >= 0;
  off_t length = 0;
  bool ok = WriteAtStart(fd, body, SaveChunkFor(exists ? static_cast<uint64_t>(t.st.st_size) : 0), &length) &&
            fsync(fd) == 0;
  struct stat made, named;
  ok = ok && fstat(fd, &made) == 0 && fstatat(t.folder, tempName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
       SameFile(made, named);
  ok = ok && renameat(t.folder, tempName.c_str(), t.folder, t.name.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    RemoveTemp(t, tempName, fd);
    errno = error;
  }
  const int error = errno;
  close(fd);
  errno = error;
  if (ok) fsync(t.folder);
  return ok;
}

// A look through the locked descriptor, so no other saver writes between it
// and the save.
Look LookThrough(int fd, const SaveExpectation& expect) {
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  if (!buffer) return Look::kUnreadable;
  Look look = Look::kAsExpected;
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, kChunkSize, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) look = Look::kUnreadable;
    if (n <= 0 || !expect.sink(expect.context, buffer, static_cast<size_t>(n))) break;
    at += n;
  }
  std::free(buffer);
  if (look == Look::kAsExpected && !expect.same(expect.context)) look = Look::kOther;
  return look;
}

}  // namespace

SaveResult file_access::SaveBodyAtomic(const char* path, const SaveBody& body) {
  // Refused before any look, as the Win32 half refuses such a name.
  if (HasWildcard(path)) return SaveResult::kFailed;
  Target t;
  const Opened opened = OpenAndLockTarget(path, &t);
  if (opened == Opened::kRefused) return SaveResult::kFailed;
  if (body.expect) {
    const Look look = opened == Opened::kMissing ? Look::kOther : LookThrough(t.fd, *body.expect);
    if (look != Look::kAsExpected) return look == Look::kOther ? SaveResult::kNotAsExpected : SaveResult::kFailed;
  }
  int temp = -1;
  std::string tempName;
  switch (ChooseSaveWay(t, &temp, &tempName)) {
    case Way::kReplace:
      return Replace(t, body, temp, tempName) ? SaveResult::kSaved : SaveResult::kFailed;
    case Way::kInPlace:
      return SaveInPlace(t, body) ? SaveResult::kSaved : SaveResult::kFailed;
    case Way::kFailed:
      break;
  }
  return SaveResult::kFailed;
}

bool RepairSaveLeftovers(const char* path) {
  (void)path;
  return true;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  if (HasWildcard(path)) return -1;
  int fd = OpenForReading(path);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? -1 : 0;
  struct stat st;
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  int result = buffer && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  while (result == 1) {
    ssize_t n = read(fd, buffer, kChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 0;
    if (n <= 0 || !sink(context, buffer, static_cast<size_t>(n))) break;
  }
  std::free(buffer);
  close(fd);
  return result;
}
