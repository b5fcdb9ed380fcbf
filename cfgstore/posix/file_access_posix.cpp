#include "cfgstore/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "cfgstore/file_access_shared.h"
#include "cfgstore/journal.h"
#include "cfgstore/posix/posix_calls.h"

using namespace file_access;

namespace {

const PosixCalls& os = kPosixCalls;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = os.write(fd, data, size);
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
      ssize_t n = os.read(fd, block + done, size - done);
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
  int flags = O_WRONLY | O_CREAT | (createMode == 1 ? O_TRUNC : 0);
  int fd = OpenAt(AT_FDCWD, path, flags, 0666);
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
  std::string full;  // the path the journal names it by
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

enum class Opened { kOpen, kMissing, kRefused, kLocked };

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

bool WriteNewBytes(void* context, FileRef file, uint64_t from, uint64_t* end) {
  *end = from;
  return static_cast<BodyDiff*>(context)->WriteRest([file, end](const char* data, size_t size) {
    if (!kFileCallsPosix.writeAt(file, *end, data, size)) return false;
    *end += size;
    return true;
  });
}

// The new bytes into the file itself, from the first byte that differs,
// behind a journal in the saver's own folder (journal.h): the file keeps
// all it is, and a kill midway is put right by the next start.
bool SaveInPlace(const Target& t, BodyDiff& diff) {
  return WriteBehindJournal(kFileCallsPosix, SubjectOf(t), diff.From(), WriteNewBytes, &diff);
}

// A replace's new file beside the target, so the rename stays on one volume:
// created only if no entry has that name (a planted one is skipped, never
// followed). In place of an existing file it is the saver's alone until it
// is given the old one's mode; a new file has its final mode at once (the
// umask's).
int CreateTemp(const Target& t, std::string* name) {
  static std::mt19937 random(std::random_device{}());
  static const char hex[] = "0123456789abcdef";
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = t.name + '.';
    const uint32_t mix = static_cast<uint32_t>(random());
    for (int i = 0; i < 8; ++i) *name += hex[(mix >> (i * 4)) & 15];
    *name += ".new";
    const int fd = OpenAt(t.folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, t.fd >= 0 ? 0600 : 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes and closes the temp made by this save; the name is removed only
// while it still leads to that file.
void DropTemp(const Target& t, const std::string& name, int fd) {
  const int error = errno;
  struct stat made, named;
  if (fstat(fd, &made) == 0 && fstatat(t.folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(made, named)) {
    os.unlinkAt(t.folder, name.c_str(), 0);
  }
  close(fd);
  errno = error;
}

bool HasExtendedAttributes(int fd) { return flistxattr(fd, nullptr, 0) > 0; }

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
  if (exists && (fstat(*temp, &made) != 0 || made.st_gid != t.st.st_gid) &&
      os.fchown(*temp, static_cast<uid_t>(-1), t.st.st_gid) != 0) {
    DropTemp(t, *tempName, *temp);
    return Way::kInPlace;
  }
  if (exists && os.fchmod(*temp, t.st.st_mode & 07777) != 0) {
    DropTemp(t, *tempName, *temp);
    return Way::kFailed;
  }
  return Way::kReplace;
}

// The old file's bytes before the first that differs, then the rest of
// the body, into the new file.
bool WriteTemp(const Target& t, BodyDiff& diff, int fd) {
  const auto writeAll = [fd](const char* data, size_t size) { return WriteAll(fd, data, size); };
  if (t.fd < 0 || diff.From() == 0) return diff.WriteRest(writeAll);
  const size_t chunk = SaveChunkFor(static_cast<uint64_t>(t.st.st_size));
  char* buffer = static_cast<char*>(std::malloc(chunk));
  bool ok = buffer != nullptr;
  for (uint64_t at = 0; ok && at < diff.From();) {
    const size_t want = diff.From() - at < chunk ? static_cast<size_t>(diff.From() - at) : chunk;
    size_t got = 0;
    ok = kFileCallsPosix.readAt(t.fd, at, buffer, want, &got) && got > 0 && WriteAll(fd, buffer, got);
    at += got;
  }
  std::free(buffer);
  return ok && diff.WriteRest(writeAll);
}

// A new file never takes the place of one made meanwhile under the name.
#ifdef RENAME_NOREPLACE
constexpr unsigned kNoReplace = RENAME_NOREPLACE;
#else
constexpr unsigned kNoReplace = 0;
#endif

bool Replace(const Target& t, BodyDiff& diff, int fd, const std::string& tempName) {
  bool ok = WriteTemp(t, diff, fd) && os.fsync(fd) == 0;
  // Renamed only while the name still leads to the file written.
  struct stat made, named;
  ok = ok && fstat(fd, &made) == 0 && fstatat(t.folder, tempName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
       SameFile(made, named) &&
       os.renameAt(t.folder, tempName.c_str(), t.folder, t.name.c_str(), t.fd >= 0 ? 0 : kNoReplace) == 0;
  if (!ok) {
    DropTemp(t, tempName, fd);
    return false;
  }
  close(fd);
  os.fsync(t.folder);
  return true;
}

// A file the saver may not write that already holds the new bytes needs
// nothing written: that is no failure.
SaveResult SaveRefused(const Target& t, const SaveBody& body) {
  const int error = errno;
  const int fd = t.folder >= 0 ? OpenAt(t.folder, t.name.c_str(), O_RDONLY | O_NOFOLLOW) : -1;
  struct stat st;
  bool same = false;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    BodyDiff diff(body);
    same = diff.Compare(kFileCallsPosix, fd, nullptr) != Look::kUnreadable && diff.Same();
  }
  if (fd >= 0) close(fd);
  errno = error;
  return same ? SaveResult::kSaved : SaveResult::kFailed;
}

}  // namespace

SaveResult file_access::SaveBodyAtomic(const char* path, const SaveBody& body) {
  // Refused before any look, as the Win32 half refuses such a name.
  if (HasWildcard(path)) return SaveResult::kFailed;
  Target t;
  const Opened opened = OpenAndLockTarget(path, &t);
  if (opened == Opened::kLocked) return SaveResult::kFailed;
  if (opened == Opened::kRefused) return SaveRefused(t, body);
  BodyDiff diff(body);
  if (opened == Opened::kOpen) {
    // A journal a killed save left for this file is put back first, under
    // the lock: the bytes compared are whole, and no stale journal outlives
    // the file to meet a later one of the same inode number. The look goes
    // through the locked descriptor, so no other saver writes between it
    // and the save.
    if (RollBackJournal(kFileCallsPosix, SubjectOf(t)) == Rollback::kFailed) return SaveResult::kFailed;
    const Look look = diff.Compare(kFileCallsPosix, t.fd, body.expect);
    if (look != Look::kAsExpected) return look == Look::kOther ? SaveResult::kNotAsExpected : SaveResult::kFailed;
    if (diff.Same()) return SaveResult::kSaved;
  } else if (body.expect) {
    return SaveResult::kNotAsExpected;
  }
  int temp = -1;
  std::string tempName;
  switch (ChooseSaveWay(t, &temp, &tempName)) {
    case Way::kReplace:
      return Replace(t, diff, temp, tempName) ? SaveResult::kSaved : SaveResult::kFailed;
    case Way::kInPlace:
      return SaveInPlace(t, diff) ? SaveResult::kSaved : SaveResult::kFailed;
    case Way::kFailed:
      break;
  }
  return SaveResult::kFailed;
}

// A replace killed before its rename leaves its new file beside the old
// (NAME.XXXXXXXX.new). One is removed when, seen without following a link,
// it is a regular file of one link that the saver owns: anyone else's, a
// link, or a second name of some file stays. No other name is touched.
void RemoveTempsOf(const Target& t) {
  const int listed = OpenAt(t.folder, ".", O_RDONLY | O_DIRECTORY);
  DIR* folder = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!folder) {
    if (listed >= 0) close(listed);
    return;
  }
  const size_t n = t.name.size();
  while (struct dirent* entry = readdir(folder)) {
    const std::string found = entry->d_name;
    if (found.size() != n + 13 || found.compare(0, n, t.name) != 0 || found[n] != '.' ||
        found.compare(n + 9, 4, ".new") != 0 || found.find_first_not_of("0123456789abcdef", n + 1) != n + 9) {
      continue;
    }
    struct stat st;
    if (fstatat(t.folder, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_nlink == 1 && st.st_uid == geteuid()) {
      os.unlinkAt(t.folder, found.c_str(), 0);
    }
  }
  closedir(folder);
}

// The saver's own journal of this very file, in the saver's own folder, is
// put back; beside the file only the save's own new files are removed, and
// nothing is ever moved into its place.
bool RepairSaveLeftovers(const char* path) {
  if (HasWildcard(path)) return true;
  Target t;
  const Opened opened = OpenTarget(path, &t);
  if (opened == Opened::kMissing || opened == Opened::kLocked) return true;
  if (opened == Opened::kRefused) {
    // A file it may not write cannot be put right: false if a journal of
    // the saver's is there for it.
    struct stat st;
    const int fd = t.folder >= 0 ? OpenAt(t.folder, t.name.c_str(), O_RDONLY | O_NOFOLLOW) : -1;
    bool absent = true;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      const JournalSubject subject = {fd, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)},
                                      t.full.data(), t.full.size()};
      char name[kJournalNameSize];
      JournalName(kFileCallsPosix, subject, name);
      const FileRef journal = kFileCallsPosix.openJournal(name, &absent);
      if (journal != kNoFile) kFileCallsPosix.close(journal);
    }
    if (fd >= 0) close(fd);
    return absent;
  }
  // A save in progress holds the lock: its journal and its new file are
  // live, not leftovers.
  if (!kFileCallsPosix.lockForSave(t.fd)) return true;
  RemoveTempsOf(t);
  return RollBackJournal(kFileCallsPosix, SubjectOf(t)) != Rollback::kFailed;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  if (HasWildcard(path)) return -1;
  int fd = OpenForReading(path);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? -1 : 0;
  struct stat st;
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  int result = buffer && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  while (result == 1) {
    ssize_t n = os.read(fd, buffer, kChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 0;
    if (n <= 0 || !sink(context, buffer, static_cast<size_t>(n))) break;
  }
  std::free(buffer);
  close(fd);
  return result;
}
