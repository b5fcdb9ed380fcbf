/*
 * Reads, writes and saves whole files through POSIX calls. A save that carries an expectation
 * first streams the current file through it, then follows links to the real target and takes one
 * of two ways: a new file beside the target, flushed and renamed over it, or a write through the
 * existing inode when the file has several names or its folder admits no new file.
 * RepairSaveLeftovers recognises leftovers by the name pattern TempNameFor builds, so the two must
 * change together. Failures travel in errno, which the public save functions clear before they
 * call in here.
 */
#include "cfgstore/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "cfgstore/file_access_shared.h"

using namespace file_access;

namespace {

// write may take fewer bytes than asked, so the loop goes on from where it stopped. WriteAllowance
// can lower the size and set fault: with 2 bytes allowed, "abcdef" puts "ab" in the file and then
// fails with ENOSPC, like a disk that fills midway.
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

int OpenForReading(const char* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A unique name beside the target, so the final rename stays on one volume.
std::string TempNameFor(const char* path, unsigned attempt) {
  static unsigned counter = 0;
  // The counter and the attempt change the mix on each call, so a retry after a collision tries
  // another name. The low 32 bits become eight hex digits, lowest first.
  unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761u ^
                      static_cast<unsigned long>(std::time(nullptr)) ^ (++counter << 16) ^ attempt;
  static const char hex[] = "0123456789abcdef";
  std::string name(path);
  name += '.';
  for (int i = 0; i < 8; ++i) name += hex[(mix >> (i * 4)) & 15];
  name += ".tmp";
  return name;
}

// Flushes the folder itself, so that a rename or link made in it lasts through a crash. Errors are
// ignored, because the change is already in place by then.
void SyncFolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  // A file directly under the root keeps the slash ("/plix.cfg" gives "/"); a name without a slash
  // lies in the current folder.
  std::string folder = slash ? std::string(path, slash == path ? 1 : slash - path) : ".";
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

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
    // The extra byte holds the NUL and gives an empty file a block of its own.
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      ssize_t n = read(fd, block + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      // An end of file before size bytes means the file shrank after fstat; the result is then
      // null, not a short block.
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
  // Counting by file position reports partial writes too: appending "abc" to "0123" moves from 4
  // to 7 and returns 3.
  off_t start = lseek(fd, 0, SEEK_CUR);
  WriteAll(fd, static_cast<const char*>(data), size);
  off_t end = lseek(fd, 0, SEEK_CUR);
  close(fd);
  return start >= 0 && end > start ? static_cast<size_t>(end - start) : 0;
}

namespace {

// The file a save must change: path itself, or the file its chain of
// symbolic links ends at, so the link stays a link. *exists tells whether it
// is there (then *st describes it). False for a link that leads nowhere: a
// save would replace the link with a plain file.
bool ResolveTarget(const char* path, std::string* target, struct stat* st, bool* exists) {
  *exists = stat(path, st) == 0;
  // Only a name with no entry at all counts as a new file. If lstat still finds something, it is a
  // link whose end is missing. Errors other than ENOENT, such as a folder that may not be
  // searched, are refused as well.
  if (!*exists) {
    struct stat link;
    if (errno != ENOENT || lstat(path, &link) == 0) return false;
    *target = path;
    return true;
  }
  char* resolved = realpath(path, nullptr);
  if (!resolved) return false;
  *target = resolved;
  std::free(resolved);
  return true;
}

// Overwrites the file's bytes through its own inode: the new bytes from the
// start, then the end cut to their length, then a flush.
bool SaveInPlace(const std::string& target, const SaveBody& body, const struct stat& st) {
  int fd;
  do {
    fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  off_t length = 0;
  const size_t chunk = SaveChunkFor(static_cast<uint64_t>(st.st_size));
  // length adds up what was written so that ftruncate can drop the old tail: 150 new bytes over
  // 200 old ones leave 50 to cut.
  bool ok = WriteBody(body, chunk, [fd, &length](const char* data, size_t size) {
    if (!WriteAll(fd, data, size)) return false;
    length += static_cast<off_t>(size);
    return true;
  });
  ok = ok && ftruncate(fd, length) == 0 && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released after a failure too.
  return close(fd) == 0 && ok;
}

bool SaveBodyTo(const char* path, const SaveBody& body) {
  std::string target;
  struct stat st;
  bool exists;
  if (!ResolveTarget(path, &target, &st, &exists)) return false;
  // The mode is checked here because rename needs rights on the folder alone and would replace
  // even a file of mode 0444.
  if (exists && (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
    return false;
  }
  // A rename would give this name a new file and leave the other names on
  // the old one.
  if (exists && st.st_nlink > 1) return SaveInPlace(target, body, st);

  std::string temp;
  int fd = -1;
  // Only a name already taken leads to another attempt. O_EXCL makes open fail on any existing
  // entry, a link included, so no other file is written by mistake.
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = TempNameFor(target.c_str(), attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      // A folder that allows no new file may still allow writing the file.
      if (exists && (errno == EACCES || errno == EPERM)) return SaveInPlace(target, body, st);
      return false;
    }
  }
  if (fd < 0) return false;

  // The umask may have narrowed the 0666 given to open, so an existing file's mode is set
  // explicitly. The fsync has to come before the rename; otherwise a crash could leave the name on
  // a file whose bytes never reached the disk.
  bool ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) &&
            WriteBody(body, SaveChunkFor(exists ? static_cast<uint64_t>(st.st_size) : 0),
                      [fd](const char* data, size_t size) { return WriteAll(fd, data, size); }) &&
            fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolderOf(target.c_str());
  return true;
}

}  // namespace

SaveResult file_access::SaveBodyAtomic(const char* path, const SaveBody& body) {
  // Refused before any look, as the Win32 half refuses such a name.
  if (HasWildcard(path)) return SaveResult::kFailed;
  // This look comes before the source is asked for any bytes, so a mismatch writes nothing. A
  // missing file gives kNotAsExpected; one that cannot be read gives kFailed.
  if (body.expect) {
    const Look look = LookAtName(path, *body.expect);
    if (look != Look::kAsExpected) return look == Look::kOther ? SaveResult::kNotAsExpected : SaveResult::kFailed;
  }
  return SaveBodyTo(path, body) ? SaveResult::kSaved : SaveResult::kFailed;
}

bool RepairSaveLeftovers(const char* path) {
  if (HasWildcard(path)) return true;
  std::string target;
  struct stat st;
  bool exists;
  // When the target cannot be resolved, or below its folder cannot be listed, no leftover is
  // known: nothing changes and that counts as success.
  if (!ResolveTarget(path, &target, &st, &exists)) return true;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return true;
  struct Leftover {
    std::string path;
    struct timespec written;
  };
  std::vector<Leftover> leftovers;
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  while (struct dirent* entry = readdir(dir)) {
    const std::string found = entry->d_name;
    // A match is the target's name plus 13 characters: a dot, eight lowercase hex digits and
    // ".tmp". For plix.cfg, 8 characters long, the first non-hex character from index 9 on must be
    // the dot at index 17.
    if (found.size() != name.size() + 13 || found.compare(0, name.size(), name) != 0 ||
        found[name.size()] != '.' || found.compare(name.size() + 9, 4, ".tmp") != 0 ||
        found.find_first_not_of("0123456789abcdef", name.size() + 1) != name.size() + 9) {
      continue;
    }
    struct stat leftover;
    // lstat does not follow links, so a link with a matching name is left alone, as is a folder.
    if (lstat((prefix + found).c_str(), &leftover) == 0 && S_ISREG(leftover.st_mode)) {
      leftovers.push_back({prefix + found, leftover.st_mtim});
    }
  }
  closedir(dir);
  bool ok = true;
  if (!exists && !leftovers.empty()) {
    // The newest is the new file of a replace cut between its two renames.
    size_t newest = 0;
    for (size_t i = 1; i < leftovers.size(); ++i) {
      const struct timespec& a = leftovers[i].written;
      const struct timespec& b = leftovers[newest].written;
      if (a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec)) newest = i;
    }
    // link() never replaces a file made meanwhile under the name.
    if (link(leftovers[newest].path.c_str(), target.c_str()) != 0) return false;
    SyncFolderOf(target.c_str());
  }
  // A leftover just linked to the target loses its temporary name here as well; its bytes stay
  // under the target's name. One failed unlink does not keep the others from being removed.
  for (const Leftover& leftover : leftovers) {
    if (unlink(leftover.path.c_str()) != 0) ok = false;
  }
  return ok;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  if (HasWildcard(path)) return -1;
  int fd = OpenForReading(path);
  // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist either.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? -1 : 0;
  struct stat st;
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  int result = buffer && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  while (result == 1) {
    ssize_t n = read(fd, buffer, kChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 0;
    // End of file and a sink that stops early both leave result at 1; a read error has already set
    // it to 0.
    if (n <= 0 || !sink(context, buffer, static_cast<size_t>(n))) break;
  }
  std::free(buffer);
  close(fd);
  return result;
}

