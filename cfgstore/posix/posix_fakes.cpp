/*
 * Puts armed faults in front of the real system calls by defining the call table with wrappers.
 * Calls that change a file go through Killed, which numbers them and can stop them from a chosen
 * one on, unless another fault refuses them first. The two reads share ReadFails and the two
 * writes share WriteAllowed. All fault state is global and has no lock, so a test arms it, runs
 * the store and clears it again.
 */
#include "cfgstore/posix/posix_fakes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cfgstore/file_access_test_seams.h"
#include "cfgstore/posix/posix_calls.h"

namespace fakes {

int readFailures = 0;
int readErrno = 0;
int writeFailures = 0;
int writeErrno = 0;
size_t readLimit = 0;
int readEnds = 0;
int openFailures = 0;
int openErrno = 0;
bool everyNameTaken = false;
char closedFolder[4096] = "";
char lastNewFile[4096] = "";
char lastFolderOpened[4096] = "";
char lastFolderFlushed[4096] = "";
int lastNewFileFlags = 0;
unsigned lastNewFileMode = 0;
int killAfter = -1;
int changes = 0;
std::function<void(int)> beforeChange;

}  // namespace fakes

namespace {

// Bytes that may still be written before the simulated full disk; -1 is no limit.
int64_t writeBudget = -1;
// The write after the one the full disk cut short fails.
bool diskFull = false;

// Resets the private full-disk state along with the public faults, so a budget left half spent
// does not reach the next test.
void ClearFaults() {
  fakes::readFailures = fakes::writeFailures = fakes::openFailures = 0;
  fakes::readErrno = fakes::writeErrno = fakes::openErrno = 0;
  fakes::readLimit = 0;
  fakes::readEnds = 0;
  fakes::everyNameTaken = false;
  fakes::closedFolder[0] = fakes::lastNewFile[0] = fakes::lastFolderOpened[0] = fakes::lastFolderFlushed[0] = '\0';
  fakes::lastNewFileFlags = 0;
  fakes::lastNewFileMode = 0;
  fakes::killAfter = -1;
  fakes::changes = 0;
  fakes::beforeChange = nullptr;
  writeBudget = -1;
  diskFull = false;
}

// True when this call, one that changes a file, dies with the process.
bool Killed() {
  // The number is taken before the hook runs and starts at 0: with killAfter at 2, changes 0 and 1
  // go through, and 2 and all later ones fail.
  const int change = fakes::changes++;
  if (fakes::beforeChange) fakes::beforeChange(change);
  if (fakes::killAfter >= 0 && change >= fakes::killAfter) {
    errno = EIO;
    return true;
  }
  return false;
}

// The full path of name in folder, without an allocation of the product's
// kind (the memory tests count those).
void FullPath(int folder, const char* name, char (&out)[4096]) {
  char base[4096] = "";
  if (folder != AT_FDCWD && name[0] != '/') {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    // readlink writes no terminator. When it fails, base stays empty and the name is kept alone.
    base[n > 0 ? n : 0] = '\0';
  }
  // Too long a path is kept as none.
  if (std::snprintf(out, sizeof out, "%s%s%s", base, base[0] ? "/" : "", name) >= static_cast<int>(sizeof out)) {
    out[0] = '\0';
  }
}

// Compares the whole parent path, so only direct children match: with /a/b closed, /a/b/c matches,
// but /a/b/c/d and /a/bc/d do not. closedFolder therefore takes no slash at its end.
bool InClosedFolder(int folder, const char* name) {
  if (!fakes::closedFolder[0]) return false;
  char path[4096];
  FullPath(folder, name, path);
  const char* slash = std::strrchr(path, '/');
  const size_t length = std::strlen(fakes::closedFolder);
  return slash && static_cast<size_t>(slash - path) == length && std::strncmp(path, fakes::closedFolder, length) == 0;
}

int FakeOpenAt(int folder, const char* name, int flags, mode_t mode) {
  // This fault comes before the recording below, so an open refused here leaves lastNewFile and
  // lastFolderOpened as they were.
  if (fakes::openFailures > 0) {
    --fakes::openFailures;
    errno = fakes::openErrno;
    return -1;
  }
  // Recorded before the create can be refused, so a test also sees the name, flags and mode of a
  // file that was never made.
  if (flags & O_EXCL) {
    FullPath(folder, name, fakes::lastNewFile);
    fakes::lastNewFileFlags = flags;
    fakes::lastNewFileMode = mode;
  }
  if (flags & O_DIRECTORY) FullPath(folder, name, fakes::lastFolderOpened);
  if (flags & O_CREAT) {
    if (fakes::everyNameTaken && (flags & O_EXCL)) {
      errno = EEXIST;
      return -1;
    }
    if (InClosedFolder(folder, name)) {
      errno = EACCES;
      return -1;
    }
    // An open with O_CREAT counts as a change even when the file is already there.
    if (Killed()) return -1;
  }
  return ::openat(folder, name, flags, mode);
}

bool ReadFails(size_t* size) {
  if (fakes::readFailures > 0) {
    --fakes::readFailures;
    errno = fakes::readErrno;
    return true;
  }
  // Shortens the caller's request instead of failing it, which makes a read loop go round again:
  // with a limit of 3, a request for 8 bytes gets at most 3.
  if (fakes::readLimit > 0 && *size > fakes::readLimit) *size = fakes::readLimit;
  return false;
}

ssize_t Read(int fd, void* data, size_t size) {
  if (ReadFails(&size)) return -1;
  if (fakes::readEnds > 0) {
    --fakes::readEnds;
    return 0;
  }
  return ::read(fd, data, size);
}

ssize_t Pread(int fd, void* data, size_t size, off_t offset) {
  if (ReadFails(&size)) return -1;
  return ::pread(fd, data, size, offset);
}

// How many of size bytes a write may make before the simulated full disk
// (the one after is refused); -1 when it fails at once.
ssize_t WriteAllowed(size_t size) {
  // Comes before Killed, so a write refused here is not counted in changes.
  if (fakes::writeFailures > 0) {
    --fakes::writeFailures;
    errno = fakes::writeErrno;
    return -1;
  }
  if (Killed()) return -1;
  // Reached after a write was cut short or when the budget was spent exactly. Both marks are
  // reset, so the disk is full for one call and later writes pass.
  if (diskFull || writeBudget == 0) {
    diskFull = false;
    writeBudget = -1;
    errno = ENOSPC;
    return -1;
  }
  // With 5 bytes left, a write of 8 is allowed 5 and sets diskFull; the caller's next write, for
  // the other 3, then fails with ENOSPC.
  if (writeBudget > 0 && static_cast<uint64_t>(writeBudget) < size) {
    diskFull = true;
    const ssize_t allowed = static_cast<ssize_t>(writeBudget);
    writeBudget = -1;
    return allowed;
  }
  if (writeBudget >= 0) writeBudget -= static_cast<int64_t>(size);
  return static_cast<ssize_t>(size);
}

ssize_t Write(int fd, const void* data, size_t size) {
  const ssize_t allowed = WriteAllowed(size);
  return allowed < 0 ? -1 : ::write(fd, data, static_cast<size_t>(allowed));
}

ssize_t Pwrite(int fd, const void* data, size_t size, off_t offset) {
  const ssize_t allowed = WriteAllowed(size);
  return allowed < 0 ? -1 : ::pwrite(fd, data, static_cast<size_t>(allowed), offset);
}

int Ftruncate(int fd, off_t size) { return Killed() ? -1 : ::ftruncate(fd, size); }
int Fsync(int fd) {
  if (Killed()) return -1;
  struct stat st;
  // Only a folder's flush is recorded, and only one that was not killed.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, fakes::lastFolderFlushed, sizeof fakes::lastFolderFlushed - 1);
    fakes::lastFolderFlushed[n > 0 ? n : 0] = '\0';
  }
  return ::fsync(fd);
}
int Fchmod(int fd, mode_t mode) { return Killed() ? -1 : ::fchmod(fd, mode); }
int Fchown(int fd, uid_t owner, gid_t group) { return Killed() ? -1 : ::fchown(fd, owner, group); }
int FakeRenameAt(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  return Killed() ? -1 : file_access::SystemRename(fromFolder, from, toFolder, to, flags);
}
int UnlinkAt(int folder, const char* name, int flags) { return Killed() ? -1 : ::unlinkat(folder, name, flags); }
int MkdirAt(int folder, const char* name, mode_t mode) {
  // Checked before Killed, so a folder refused here does not count as a change.
  if (InClosedFolder(folder, name)) {
    errno = EACCES;
    return -1;
  }
  return Killed() ? -1 : ::mkdirat(folder, name, mode);
}
// Taking a lock changes no file content, so it is neither counted nor made to fail.
int Lock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

}  // namespace

namespace fakes {
void Clear() { ClearFaults(); }
}  // namespace fakes

namespace file_access {
const PosixCalls kPosixCalls = {FakeOpenAt, Read,     Pread,    Write,   Pwrite,  Ftruncate, Fsync,
                                Fchmod,     Fchown,   FakeRenameAt, UnlinkAt, MkdirAt, Lock};
}  // namespace file_access

// Any negative count lifts the limit, while 0 leaves no room even for the first byte.
void SetWriteFaultForTest(int64_t bytes) { writeBudget = bytes < 0 ? -1 : bytes; }
