// The dialog's editing run without a window, and the floor it is measured
// against.
#pragma once

#include <string>

// Resets the store, loads every value through the catalogue into
// fresh controls, changes three settings (window mode, sound quality,
// DirectDraw: each to the other choice, so every run writes), applies and
// flushes. False when the flush fails.
bool EditRun(const std::string& path);

// Reads the file's bytes and saves them the plain way: a temporary file in
// the same folder, flushed to disk, renamed over the file (POSIX: the folder
// synced; Windows: MoveFileExW). False on any failure.
bool FloorRun(const std::string& path);

#ifdef _WIN32
// The floor of the save the Win32 half makes under Wine: the file's bytes
// read, copied to a journal beside it and flushed with its folder, written
// back in place, cut to length and flushed, the journal deleted. False on
// any failure.
bool JournalFloorRun(const std::string& path);
#endif
