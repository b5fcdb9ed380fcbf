// The start-up repair of the POSIX half.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/file_access_shared.h"
#include "cfgstore/journal.h"
#include "cfgstore/posix/posix_calls.h"
#include "cfgstore/posix/target.h"

using namespace file_access;

namespace {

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
      kPosixCalls.unlinkAt(t.folder, found.c_str(), 0);
    }
  }
  closedir(folder);
}

}  // namespace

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
