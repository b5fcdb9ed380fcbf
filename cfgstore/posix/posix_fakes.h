// Faults the tests cannot make for real (memory running out, read errors),
// injected at link time: the fault tests' target wraps these calls
// (-Wl,--wrap=...), so the product's store is built and linked unchanged.
#pragma once

#include <cstddef>
#include <string>

namespace fakes {

// Allocations through malloc/realloc that still succeed; -1: no limit.
extern long allocationsLeft;
// With this set only the one allocation fails: the limit is lifted after it,
// as when other memory is freed meanwhile.
extern bool allocationRecovers;
// The allocations that failed since the last Clear.
extern long allocationsFailed;
// The next readFailures calls of read fail with readErrno.
extern int readFailures;
extern int readErrno;
// The next writeFailures calls of write fail with writeErrno.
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
// The path of the last new file (O_EXCL) asked for.
extern std::string lastNewFile;
// The path of the last folder opened (O_DIRECTORY), as for a flush of it.
extern std::string lastFolderOpened;

// Back to no faults.
void Clear();

}  // namespace fakes
