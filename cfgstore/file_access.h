// Whole-file access for the configuration store.
//
// Paths are UTF-8. The Windows build converts them to UTF-16 and calls the W
// functions; the POSIX build uses stat/open/read/write. Both behave the same.
// Blocks handed out here and by the line list come from one heap and are
// released with FreeBlock.
#pragma once

#include <cstddef>
#include <cstdint>

// 1 when an entry of that name exists (a directory counts), else 0. A name
// holding a wildcard ('*' or '?') never exists.
int FileExists(const char* path);

// The size in bytes of the entry (0 for a directory), or -1 when there is
// none.
int64_t GetFileSizeByName(const char* path);

// A new block holding the file's bytes, followed by one NUL that is not part
// of the size, or null when the file is missing, is not a regular file,
// cannot be opened for reading with read sharing (another program holding
// it without that sharing included, past a retry of about a second, as
// ReadFileChunks does), reads short,
// is 2 GiB or larger, or memory runs out. A 0-byte file gives a block with
// size 0. sizeOut may be null. Never creates a file.
char* ReadWholeFile(const char* path, size_t* sizeOut);

// Opens the file for writing without sharing; createMode 1 creates or
// truncates it, any other value opens it, creating it when absent. seekMode
// 0, 1, 2 moves the file position by offset from the start, the current
// position or the end; other values leave it. Then writes size bytes from
// data. Returns the number of bytes written, or 0 when the file cannot be
// opened. Not atomic: the store saves with SaveFileAtomic.
size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset,
                     size_t size, int createMode);

// Replaces (or creates) the file with exactly size bytes of data in one step:
// the bytes go to a new temporary file in the same folder, are flushed to
// the disk, and the temporary file then takes the file's place. A sharing
// violation (or access denial, as Windows reports a target held open) while
// replacing is retried for about a second. A read-only target or a
// directory of that name is refused. True when the new bytes are in place;
// on false the old file is untouched under its name and no temporary file
// is left.
//
// The new file keeps what the old one was to its users, since installers
// grant players' groups write access to this one file and a save must not
// take that away:
// - POSIX: the permission bits.
// - Windows: ReplaceFileW puts it in place, which keeps the old file's
//   creation time, short name, DACL, streams and the like. Wine's keeps
//   none of them, so the DACL (its explicit entries, its inherited ones and
//   its protection) is also copied by hand, and the hidden, system and
//   not-indexed attributes are given at creation. Wine reports the Unix
//   inode change time as the creation time and cannot set it, so under Wine
//   the creation time is that of the new file. Wine keeps a DACL as the
//   Unix mode it maps to, which reads back as the same DACL; as Wine grants
//   execute with every read, a mode of 666 comes back as 777.
//   ReplaceFileW moves the old file to a backup name beside it first; when
//   it fails partway, the save puts the new file or the old one back under
//   the name, and deletes the backup. Only when neither can be put back do
//   the backup (the old bytes) and the temporary file stay beside the name.
//
// A symbolic link is followed to the file it finally leads to, which is
// replaced in its own folder; the link stays (a link leading nowhere is
// refused). Three cases are written in place instead: the new bytes over the
// old from the start, the end of the file cut to their length, then a flush.
// That is not atomic (a crash or a full disk midway leaves a mix), and it is
// still taken because the atomic form would do worse; in place the file
// keeps its rights and everything else by nature:
// - a file with more than one hard link, which a rename would split from its
//   other names;
// - a file the folder allows no new file beside (no right to create the
//   temporary file) while the file itself opens for writing, as installers
//   grant for a settings file in a protected folder: the atomic form could
//   not save at all;
// - (Windows) a file whose rights cannot be read or given to a new file: a
//   new file would have the folder's.
// In place, false still means the save failed; the old bytes are untouched
// when it failed before the first write (the file did not open for
// writing, say).
bool SaveFileAtomic(const char* path, const void* data, size_t size);

// Fills buffer with up to capacity bytes of the new content; 0 ends it.
using ChunkSource = size_t (*)(void* context, char* buffer, size_t capacity);

// SaveFileAtomic with the content produced piece by piece, so it never has
// to be held in memory whole.
bool SaveFileAtomicFrom(const char* path, ChunkSource source, void* context);

// Receives the file's bytes in order; returns false to stop reading.
using ChunkSink = bool (*)(void* context, const char* data, size_t size);

// Streams the file through sink in chunks of a fixed size, so any file is
// read in constant memory. A sharing violation at open is retried for about
// a second. Returns 1 when the file was read to its end or sink stopped it,
// -1 when it does not exist, 0 when it exists but cannot be read.
int ReadFileChunks(const char* path, ChunkSink sink, void* context);

// Frees a block from ReadWholeFile, CfgJoinLines or the line list; null is
// ignored.
void FreeBlock(void* block);

#ifdef PLIX_WRITE_FAULT_SEAM
// Test seam, only in the store's test variant (cfgstore_seamed): once
// `bytes` more bytes have been written by WriteFileData or a save, the write
// in progress fails as on a full disk, and the seam disarms itself. A
// negative value disarms it.
void SetWriteFaultForTest(int64_t bytes);

#ifdef _WIN32
// How the next ReplaceFileW fails, in the states its documentation gives:
// nothing moved (ERROR_UNABLE_TO_REMOVE_REPLACED, as for a held file);
// nothing moved (ERROR_UNABLE_TO_MOVE_REPLACEMENT, with a backup name);
// the old file moved to the backup name and the new one not in place
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), and that with the next move of the
// new file failing too. Disarms itself once it has fired.
enum class ReplaceFault { kNone, kNothingMoved, kNotRenamed, kOldMovedAside, kOldMovedAsideNewFileStuck };
void SetReplaceFaultForTest(ReplaceFault fault);

// hook(context) runs each time the store is about to wait out a file another
// program holds, before the pause; null removes it.
void SetRetryHookForTest(void (*hook)(void* context), void* context);
#endif
#endif
