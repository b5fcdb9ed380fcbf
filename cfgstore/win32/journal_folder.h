// Where the Win32 half keeps its journals: %LOCALAPPDATA%\plixcfg\, the
// saver's own folder, never the game's. Internal to the store.
#pragma once

#include "cfgstore/file_calls.h"

namespace file_access {

// The journal calls of FileCalls, as file_calls.h describes them.
FileRef CreateJournal(const char* name);
FileRef OpenJournal(const char* name, bool* absent);
bool RemoveJournal(FileRef journal);

}  // namespace file_access
