// The configuration file as an INI-style profile, held in a one-file cache.
//
// '[NAME]' lines open sections; 'KEY=value' lines set keys (the value is
// every byte after the '='). Lines before the first header belong to the
// section named "". Section and key names ignore blanks and ASCII case. The
// first read or write of a path reads the whole file and splits it into
// lines once; the cache keeps those lines and the file's bytes as they were
// read, and every lookup walks the lines from the first. Later calls for
// the same path use memory; a call naming another path drops the cache
// unwritten. Nothing reaches the disk before CfgFlush. Paths are UTF-8; the
// text is kept as bytes. Made for a player's plix.cfg of about 1 KB; larger
// files work too, in time and memory that grow with them.
//
// A file that exists but cannot be read (locked, access denied, a directory,
// a read error, 2 GiB or larger, holding a NUL byte, or memory running out
// while it loads) is never replaced: reads give their defaults, writes stay
// in memory, CfgFlush fails.
//
// The tool itself calls CfgReset, CfgLoad, CfgReadFailed, CfgReadInt,
// CfgWriteString and CfgFlush; CfgFreeLines is there for the library's
// users.
#pragma once

// Empties the cache without freeing (once, before the first use).
void CfgReset();

// Frees the cached lines and the writes applied to them; the cached path
// stays, and a later flush of new writes replays them onto the file as it
// then is on disk. A file missing then is not made: that flush fails.
void CfgFreeLines();

// The integer value of key in section, or defaultValue when the key is
// missing or its value empty: the first line of that key in file order, in
// any occurrence of the section (lines before the first header are in "").
int CfgReadInt(const char* section, const char* key, int defaultValue, const char* path);

// Sets key in section of the cached file to value: the first line of that
// key in the section's first occurrence becomes key=value (in the caller's
// letter case); a missing section is added at the end, a missing key directly
// below the header. Always 1.
int CfgWriteString(const char* section, const char* key, const char* value, const char* path);

// Writes the cached lines back with CR LF after every line, replacing the
// file in one step, and empties the cache. When the file changed on disk
// since it was loaded (its bytes compared with those kept from the load),
// the stale copy is never written: with no writes applied nothing is
// written; otherwise the writes are replayed, in order, onto the file as it
// now is, and that is saved. A file deleted since its load is not made anew
// (false when writes were applied). A file that was empty or missing and
// never written to is left as it is. True when the file is safely on disk or
// nothing needed writing; false when the file could not be read at load (or,
// with writes to replay, now), memory ran out, or the save failed (then the
// file on disk is untouched).
bool CfgFlush();

// True when the cached file exists but could not be read.
bool CfgReadFailed();

// Loads the file at path into the cache, as the first read or write of that
// path does; a cache already holding path is kept. CfgReadFailed then tells
// whether the file could be read. False only when memory ran out.
bool CfgLoad(const char* path);
