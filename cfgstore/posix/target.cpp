#include "cfgstore/posix/target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cfgstore/posix/posix_calls.h"

namespace file_access {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = kPosixCalls.write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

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
  t->full = full;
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

// Locks the target for this save (FileCalls::lockForSave: another saver
// holding it fails the save at once), and opens it again when, before the
// lock came, another saver's replace put a new file under its name.
Opened OpenAndLockTarget(const char* path, Target* t) {
  for (int round = 0;; ++round) {
    Opened opened = OpenTarget(path, t);
    if (opened != Opened::kOpen) return opened;
    if (!kFileCallsPosix.lockForSave(t->fd)) return Opened::kLocked;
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

JournalSubject SubjectOf(const Target& t) {
  return {t.fd, {static_cast<uint64_t>(t.st.st_dev), static_cast<uint64_t>(t.st.st_ino)}, t.full.data(),
          t.full.size()};
}

}  // namespace file_access
