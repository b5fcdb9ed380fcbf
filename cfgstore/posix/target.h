// The file a save or a repair of the POSIX half acts on, opened once: every
// later step goes through its descriptors, never through its name again.
// Internal to the store.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "cfgstore/journal.h"

namespace file_access {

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
Opened OpenTarget(const char* path, Target* t);

// OpenTarget, then the save's lock (FileCalls::lockForSave); kLocked when
// another saver holds it.
Opened OpenAndLockTarget(const char* path, Target* t);

// The target as the journal knows it: its descriptor, identity and path.
JournalSubject SubjectOf(const Target& t);

bool SameFile(const struct stat& a, const struct stat& b);

// All size bytes through the table's write, an interrupted write made again.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace file_access
