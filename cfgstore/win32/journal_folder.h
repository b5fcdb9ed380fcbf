// Where the Win32 half keeps its journals: %LOCALAPPDATA%\plixcfg\, the
// saver's own folder, never the game's. Internal to the store.
#pragma once

#include <windows.h>

#include "cfgstore/file_calls.h"

namespace file_access {

// The journal calls of FileCalls, as file_calls.h describes them.
FileRef CreateJournal(const char* name);
FileRef OpenJournal(const char* name, bool* absent);
bool RemoveJournal(FileRef journal);

// Flushes an open file; after the first flush of a journal just made, its
// folder too, so that its name outlives a power cut where the file system
// keeps names apart from data. After the journal's own flush, not before:
// ext4 then has nothing left to commit for the folder.
bool FlushFile(HANDLE file);
// Closes an open file, a journal not flushed yet among them.
void CloseFile(HANDLE file);

}  // namespace file_access
