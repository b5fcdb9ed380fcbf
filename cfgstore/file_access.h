// Whole-file access for the configuration store.
//
// Paths are UTF-8. The Windows build converts them to UTF-16 and calls the W
// functions; the POSIX build uses stat/open/read/write. Both behave the same.
// Blocks handed out here and by the line list come from one heap and are
// released with FreeBlock.
//
// The tool itself calls FileExists, RepairSaveLeftovers, ReadWholeFile,
// ReadFileChunks, SaveFileAtomicFrom, SaveFileAtomicIfUnchanged,
// LastSaveError and FreeBlock; the others (GetFileSizeByName,
// WriteFileData, SaveFileAtomic) are kept for the library's users and
// tests.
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

// Gives the file exactly size bytes of data (creating it when absent). True
// when the new bytes are in place, or were there already: a save that
// would change no byte writes nothing, so even a read-only file holding
// them is saved. On false the old bytes are whole under the name and
// LastSaveError says why. A read-only file, one the saver may not write, a
// directory, a pipe or a device, and a symbolic link leading nowhere are
// refused; a link is followed to the file it finally leads to, and the
// link stays. A sharing violation (or access denial, as Windows reports a
// target held open) is retried for about a second.
//
// The file stays the same file (owner, rights, links, attributes,
// streams). A save takes one of two ways; ChooseSaveWay holds the rule
// (cfgstore/win32/save.cpp, and the POSIX half's own):
// - Replace: a new file beside the target (NAME.XXXXXXXX.new, created
//   exclusively), flushed, and put in place by one rename. The name holds
//   the old or the new bytes whole at every moment.
// - In place, behind a journal (cfgstore/journal.h): the old bytes from the
//   first byte that changes are flushed to a journal, then the file is
//   written, cut to length and flushed, then the journal is removed. A
//   failure on the way puts the old bytes back; a kill or a crash leaves
//   the journal, from which RepairSaveLeftovers puts them back at the next
//   start. Until then a reader such as the game sees the bytes old and new
//   share up to the first change, then old bytes, new bytes, or new bytes
//   followed by the rest of the old, the old length or the new: not
//   whole. Under Wine every existing file is saved this way.
// The journal lives only in the saver's own folder (Windows:
// %LOCALAPPDATA%\plixcfg\; POSIX: $XDG_STATE_HOME/plixcfg, else
// ~/.local/state/plixcfg), which only the saver may use (under Wine mode
// 0600, the folder 0700, whatever the group); where it cannot be written
// the file is not touched and the save fails. A write in place holds the
// save lock (one byte at 2^62, which Wine makes a Unix record lock, so two
// copies in two Wine prefixes exclude each other): a save that finds it
// held fails at once, writing nothing. Beside the file nothing but the
// save's own new file is ever created, and nothing there is read, moved or
// deleted.
bool SaveFileAtomic(const char* path, const void* data, size_t size);

// Fills buffer with up to capacity bytes of the new content; 0 ends it.
using ChunkSource = size_t (*)(void* context, char* buffer, size_t capacity);

// SaveFileAtomic with the content produced piece by piece, so it never has
// to be held in memory whole.
bool SaveFileAtomicFrom(const char* path, ChunkSource source, void* context);

// Receives the file's bytes in order; returns false to stop reading.
using ChunkSink = bool (*)(void* context, const char* data, size_t size);

// What a save must still find under the name: the bytes there go through
// sink in order, then same(context) says whether they are the ones the
// caller read.
struct SaveExpectation {
  ChunkSink sink;
  bool (*same)(void* context);
  void* context;
};

// SaveFileAtomicFrom for a file the caller read before, made only while
// the name still holds what expect expects. 1 saved; 0 failed, as
// SaveFileAtomicFrom fails; -1 nothing written, as the name holds other
// bytes or no file. Where the save writes in place through a handle held
// without sharing (under Wine, always), the bytes are read through that
// handle, so no other program can write between the look and the save;
// elsewhere the look comes just before the save.
int SaveFileAtomicIfUnchanged(const char* path, ChunkSource source, void* context, const SaveExpectation& expect);

// The system's reason the last save failed (a Win32 error code, errno on
// POSIX), for the user to read; 0 when it succeeded or none was made.
uint32_t LastSaveError();

// Puts right what a save of the file at path cut short, before it is
// read. The saver's own journal of this very file (in the saver's folder,
// the saver's alone, whole, naming the file's path and identity) is rolled
// back into it, which then holds its old bytes, and removed; one cut short
// is removed (the file was not touched yet); any other is left. Beside the
// file only the save's own new files (NAME.XXXXXXXX.new) are removed, each
// through a handle showing a regular file of one link that the saver owns,
// and never under Wine, where a link opens as its target; what earlier
// versions left there (NAME.journal, NAME.XXXXXXXX.tmp) stays as it is.
// While another save holds the file's lock nothing is done: its journal is
// live. False when something could not be put right and was left as it
// was.
bool RepairSaveLeftovers(const char* path);

// Streams the file through sink in chunks of a fixed size, so any file is
// read in constant memory. A sharing violation at open is retried for about
// a second. Returns 1 when the file was read to its end or sink stopped it,
// -1 when it does not exist, 0 when it exists but cannot be read.
int ReadFileChunks(const char* path, ChunkSink sink, void* context);

// Frees a block from ReadWholeFile, CfgJoinLines or the line list; null is
// ignored.
void FreeBlock(void* block);
