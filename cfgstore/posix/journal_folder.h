// The saver's own folder the POSIX half keeps its journals in, and the
// journal calls of its FileCalls table. Internal to the store.
#pragma once

#include "cfgstore/file_calls.h"

namespace file_access {

// FileCalls::createJournal, openJournal, removeJournal and close.
FileRef CreateJournal(const char* name);
FileRef OpenJournalNamed(const char* name, bool* absent);
bool RemoveJournal(FileRef journal);
void Close(FileRef file);

}  // namespace file_access
