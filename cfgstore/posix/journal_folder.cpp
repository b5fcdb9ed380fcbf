#include "cfgstore/posix/journal_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cfgstore/journal.h"
#include "cfgstore/posix/posix_calls.h"

namespace file_access {

namespace {

const PosixCalls& os = kPosixCalls;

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

}  // namespace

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

}  // namespace file_access
