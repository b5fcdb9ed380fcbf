// The store's test seams, only in its test variant (cfgstore_seamed),
// whose fakes (win32/calls_fakes.cpp, posix_fakes.cpp) stand in for the
// system's calls. Nothing of the product includes this.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <string>
#endif

// Once `bytes` more bytes have been written by WriteFileData or a save, the
// write in progress fails as on a full disk, and the seam disarms itself.
// A negative value disarms it.
void SetWriteFaultForTest(int64_t bytes);

#ifdef _WIN32
// How the next ReplaceFileW fails, with both names left as they were:
// as for a held file (ERROR_UNABLE_TO_REMOVE_REPLACED, retried), or
// refused (ERROR_UNABLE_TO_MOVE_REPLACEMENT). Disarms itself once it fired.
enum class ReplaceFault { kNone, kHeld, kRefused };
void SetReplaceFaultForTest(ReplaceFault fault);

// hook(context) runs each time the store is about to wait out a file another
// program holds, before the pause; null removes it.
void SetRetryHookForTest(void (*hook)(void* context), void* context);

// A kill: from the steps-th call on that changes a file (create, write,
// flush, cut, move, replace, delete, rights), every such call changes
// nothing and fails, as if the process had died there. A negative value
// revives it. Returns the number of such calls made since the last call.
int SetKillAfterForTest(int steps);

// Whether the save takes itself to run under Wine: 1 yes, 0 no, -1 as
// detected.
void SetUnderWineForTest(int underWine);

// Creating any new file in folder (a path ending in a backslash) is
// refused as by a folder that allows none; empty lifts it.
void SetClosedFolderForTest(const std::wstring& folder);

// Every save lock is refused as when another copy of the tool holds it.
void SetLockHeldForTest(bool held);
#endif
