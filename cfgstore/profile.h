// The configuration file as an INI-style profile, held in a one-file cache.
//
// '[NAME]' lines open sections; 'KEY=value' lines set keys. Section and key
// names ignore blanks and ASCII case. The first read or write of a path
// loads the whole file; later calls for the same path use memory; a call
// naming another path drops the cache unwritten. Nothing reaches the disk
// before CfgFlush. Paths are UTF-8.
#pragma once

// Empties the cache without freeing (once, before the first use).
void CfgReset();

// Frees the cached lines; the cached path stays.
void CfgFreeLines();

// The integer value of key in section, or defaultValue when the key is
// missing or its value empty.
int CfgReadInt(const char* section, const char* key, int defaultValue, const char* path);

// Sets key in section of the cached file to value, adding the section at the
// end and the key directly below its header when missing. Always 1.
int CfgWriteString(const char* section, const char* key, const char* value, const char* path);

// Writes the cached lines back, replacing the file in one step, and empties
// the cache. True when the file is safely on disk or nothing needed writing;
// false when the write failed or the file could not be read at load (then
// the file is never replaced).
bool CfgFlush();

// True when the cached file exists but could not be read.
bool CfgReadFailed();
