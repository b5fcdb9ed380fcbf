// Owners and access rights of the files the store makes and replaces.
// Internal to the store.
#pragma once

#include <windows.h>

#include <string>

namespace file_access {

// Rights for a file or folder the save makes for itself (the journal and
// its folder) that let only the saver open it. Null when the saver cannot
// be named: then nothing is made. Under Wine the mode it gives is 0600 (a
// folder 0700), whatever the folder's group.
SECURITY_ATTRIBUTES* SaverOnlyRights(bool folder);

// Whether an open file or folder is the saver's own and no one else may
// read or change it (SYSTEM and the administrators aside, who may anyway).
bool OnlySaverMayUse(HANDLE object);

// Whether an open file or folder is owned by the saver.
bool OwnedBySaver(HANDLE object);

// The parts `what` of an open file's security descriptor, self-relative.
bool ReadSecurity(HANDLE file, SECURITY_INFORMATION what, std::string* security);

// Gives a new file the old one's DACL (protected from the folder's entries
// when it was) and its owner, when that differs from the saver. False when
// either is refused: the new file would not be what the old one was.
bool GiveSecurity(HANDLE file, std::string& security);

}  // namespace file_access
