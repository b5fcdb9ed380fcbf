#include "cfgstore/posix/posix_fakes.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>

extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
ssize_t __real_read(int fd, void* buffer, size_t size);
ssize_t __real_write(int fd, const void* buffer, size_t size);
int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
}

namespace fakes {

long allocationsLeft = -1;
bool allocationRecovers = false;
long allocationsFailed = 0;
int readFailures = 0;
int readErrno = 0;
int writeFailures = 0;
int writeErrno = 0;
size_t readLimit = 0;
int readEnds = 0;
int openFailures = 0;
int openErrno = 0;
bool everyNameTaken = false;
std::string lastNewFile;
std::string lastFolderOpened;

void Clear() {
  allocationsLeft = -1;
  allocationRecovers = false;
  allocationsFailed = 0;
  readFailures = writeFailures = openFailures = 0;
  readErrno = writeErrno = openErrno = 0;
  readLimit = 0;
  readEnds = 0;
  everyNameTaken = false;
  lastNewFile.clear();
  lastFolderOpened.clear();
}

}  // namespace fakes

namespace {

// The fake's own copy of a name, kept out of the allocations a test counts
// or fails: it is not the product's.
void Record(std::string* into, const char* path) {
  const long left = fakes::allocationsLeft;
  fakes::allocationsLeft = -1;
  *into = path;
  fakes::allocationsLeft = left;
}

bool AllocationFails() {
  if (fakes::allocationsLeft == 0) {
    ++fakes::allocationsFailed;
    if (fakes::allocationRecovers) fakes::allocationsLeft = -1;
    return true;
  }
  if (fakes::allocationsLeft > 0) --fakes::allocationsLeft;
  return false;
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size) { return AllocationFails() ? nullptr : __real_malloc(size); }

void* __wrap_realloc(void* block, size_t size) {
  return AllocationFails() ? nullptr : __real_realloc(block, size);
}

ssize_t __wrap_read(int fd, void* buffer, size_t size) {
  if (fakes::readFailures > 0) {
    --fakes::readFailures;
    errno = fakes::readErrno;
    return -1;
  }
  if (fakes::readEnds > 0) {
    --fakes::readEnds;
    return 0;
  }
  if (fakes::readLimit > 0 && size > fakes::readLimit) size = fakes::readLimit;
  return __real_read(fd, buffer, size);
}

ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
  if (fakes::writeFailures > 0) {
    --fakes::writeFailures;
    errno = fakes::writeErrno;
    return -1;
  }
  return __real_write(fd, buffer, size);
}

namespace {

int OpenFaked(int folder, const char* path, int flags, mode_t mode) {
  if (fakes::openFailures > 0) {
    --fakes::openFailures;
    errno = fakes::openErrno;
    return -1;
  }
  if (flags & O_EXCL) Record(&fakes::lastNewFile, path);
  if (flags & O_DIRECTORY) Record(&fakes::lastFolderOpened, path);
  if (fakes::everyNameTaken && (flags & O_EXCL)) {
    errno = EEXIST;
    return -1;
  }
  return folder == AT_FDCWD ? __real_open(path, flags, mode) : __real_openat(folder, path, flags, mode);
}

mode_t ModeOf(int flags, va_list args) { return (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0; }

}  // namespace

int __wrap_open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenFaked(AT_FDCWD, path, flags, mode);
}

int __wrap_openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeOf(flags, args);
  va_end(args);
  return OpenFaked(folder, path, flags, mode);
}

}  // extern "C"
