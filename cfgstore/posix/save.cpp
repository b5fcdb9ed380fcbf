// The save of the POSIX half: which way it takes, the replace, the write in
// place behind the journal.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cfgstore/file_access_shared.h"
#include "cfgstore/journal.h"
#include "cfgstore/posix/posix_calls.h"
#include "cfgstore/posix/target.h"

using namespace file_access;

namespace {

const PosixCalls& os = kPosixCalls;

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
  if (exists && os.fchown(*temp, static_cast<uid_t>(-1), t.st.st_gid) != 0) {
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
