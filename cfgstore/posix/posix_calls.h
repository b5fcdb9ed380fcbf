// The system calls through which the POSIX half reads and changes files, in
// one table (as SQLite's os_unix.c keeps its own), so that the store's test
// variant links fakes in their place (posix_fakes.cpp) and every fault is
// injected here; the product links the real ones (posix_calls.cpp). Each
// keeps the C library's meaning and its errno. Internal to the store.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "cfgstore/file_calls.h"

namespace file_access {

struct PosixCalls {
  int (*openAt)(int folder, const char* name, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* data, size_t size);
  ssize_t (*pread)(int fd, void* data, size_t size, off_t offset);
  ssize_t (*write)(int fd, const void* data, size_t size);
  ssize_t (*pwrite)(int fd, const void* data, size_t size, off_t offset);
  int (*ftruncate)(int fd, off_t size);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  // renameat2 where the system has it (flags: RENAME_NOREPLACE), else renameat.
  int (*renameAt)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
  int (*unlinkAt)(int folder, const char* name, int flags);
  int (*mkdirAt)(int folder, const char* name, mode_t mode);
  // fcntl with a struct flock (the save's lock).
  int (*lock)(int fd, int command, struct flock* lock);
};

extern const PosixCalls kPosixCalls;

// The system's rename, for the table and its fakes.
inline int SystemRename(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(fromFolder, from, toFolder, to, flags);
#else
  (void)flags;
  return ::renameat(fromFolder, from, toFolder, to);
#endif
}

// An open that never hangs on a FIFO (O_NONBLOCK; what is not a regular
// file is then refused on the descriptor) and is made again when a signal
// interrupts it.
inline int OpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = kPosixCalls.openAt(folder, name, flags | O_NONBLOCK | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The table the journal goes through on POSIX (file_calls_posix.cpp), made
// of the calls above.
extern const FileCalls kFileCallsPosix;

}  // namespace file_access
