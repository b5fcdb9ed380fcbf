/*
 * Fills the call table with the C library's own functions; the initializer is positional, so its
 * order must follow the members of PosixCalls.
 */
#include "cfgstore/posix/posix_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace file_access {

namespace {

// openat is variadic, so the table needs this function of fixed signature.
int OpenAtRaw(int folder, const char* name, int flags, mode_t mode) { return ::openat(folder, name, flags, mode); }

int Lock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

}  // namespace

const PosixCalls kPosixCalls = {OpenAtRaw, ::read,   ::pread,      ::write,    ::pwrite,  ::ftruncate, ::fsync,
                                ::fchmod,  ::fchown, SystemRename, ::unlinkat, ::mkdirat, Lock};

}  // namespace file_access
