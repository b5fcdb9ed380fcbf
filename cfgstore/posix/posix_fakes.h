// The store's test variant of the POSIX calls (posix_fakes.cpp links in
// place of posix_calls.cpp): the real calls, with the faults a test arms.
// Memory running out is injected apart, by wrapping malloc at link time
// (memory_fakes.cpp, the fault tests' program only).
#pragma once

#include <cstddef>
#include <functional>

namespace fakes {

// The next readFailures calls of read/pread fail with readErrno.
extern int readFailures;
extern int readErrno;
// The next writeFailures calls of write/pwrite fail with writeErrno.
extern int writeFailures;
extern int writeErrno;
// Each read returns at most this many bytes; 0: no limit.
extern size_t readLimit;
// The next readEnds calls of read return 0, as for a file another program
// cut short meanwhile.
extern int readEnds;
// The next openFailures calls of open fail with openErrno.
extern int openFailures;
extern int openErrno;
// Creating a new file (O_EXCL) fails with EEXIST while this is set.
extern bool everyNameTaken;
// Creating anything in this folder (a full path) fails with EACCES, as in
// a folder that allows no new file, whoever runs; empty: none.
extern char closedFolder[4096];
// The full path of the last new file (O_EXCL) asked for, of the last
// folder opened (O_DIRECTORY), and of the last folder flushed.
extern char lastNewFile[4096];
extern char lastFolderOpened[4096];
extern char lastFolderFlushed[4096];
// The flags and mode that last new file was asked for with.
extern int lastNewFileFlags;
extern unsigned lastNewFileMode;

// A kill: from the killAfter-th call on that changes a file (a create, a
// write, a flush, a cut, a mode or owner set, a rename, a delete, a new
// folder), every such call changes nothing and fails with EIO, as if the
// process had died there; -1: alive. changes counts those calls.
extern int killAfter;
extern int changes;
// Runs before each call that changes a file, with its number; a test pins
// a save there.
extern std::function<void(int change)> beforeChange;

// Back to no faults; the count of changes to 0.
void Clear();

}  // namespace fakes
