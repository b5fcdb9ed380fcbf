// Where the tool looks for plix.cfg: in the current directory first, then in
// the folder of its own exe. Portable: the caller hands in the two paths it
// got from the system and says which files exist, so the rule runs without
// a window.
//
// Paths are UTF-8 with '\' between names. UTF-8 puts the byte 0x5C inside no
// character, so a byte search for '\' is exact: a folder whose Shift-JIS
// name has a backslash as its second byte (such as "表") is never cut there.
#pragma once

#include <cstddef>

inline constexpr char kCfgFileName[] = "plix.cfg";

// Fills folder and path (each room bytes) with the place of plix.cfg and
// returns whether the file exists there (exists(path) is asked).
//
// currentDir, the current directory (null when unknown), gets a '\' at its
// end only when it has none; plix.cfg is looked for there first. Otherwise
// the exe's folder is exePath (null when unknown) up to and with its last
// '\', or the whole of exePath when it holds none, and folder and path name
// that place, found or not. A place whose path does not fit in room bytes
// (NUL included) counts as holding no plix.cfg; with neither place usable,
// folder and path are empty.
bool LocateCfg(const char* currentDir, const char* exePath, bool (*exists)(const char* path),
               char* folder, char* path, size_t room);
