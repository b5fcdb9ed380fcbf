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

// Gives the file exactly size bytes of data (creating it when absent) and
// keeps one promise: the file stays the same file, and at every moment its
// name holds the old bytes or the new bytes whole, through a failure, a
// kill, a crash or a full disk. True when the new bytes are in place; on
// false the old bytes are whole under the name and LastSaveError says why.
// A read-only file, a directory of that name and a symbolic link leading
// nowhere are refused; a link is followed to the file it finally leads to,
// and the link stays. A sharing violation (or access denial, as Windows
// reports a target held open) is retried for about a second.
//
// Two ways, one chosen per save (ChooseSaveWay in the Win32 half holds the
// rule):
// - Replace: the bytes go to a new file beside the target
//   (NAME.XXXXXXXX.tmp), are flushed, and one rename puts it in place
//   (Windows: ReplaceFileW without a backup name, which keeps the creation
//   time, attributes and streams; the owner and DACL are given to the new
//   file first. POSIX: rename after fchmod to the old mode).
// - In place, behind a journal: the old bytes are flushed to a journal
//   whose header proves it whole (length and checksum), then the file is
//   written, cut to length and flushed, then the journal is removed. A
//   failure on the way puts the old bytes back from the journal; a kill is
//   undone by RepairSaveLeftovers at the next start. The file keeps its
//   owner, rights, links and everything else by nature.
// Which way:
// - Under Wine, every existing file is written in place: Wine keeps a
//   file's rights as its Unix mode, owner and group, and no Win32 call can
//   give them to a new file.
// - On Windows, a file with more than one hard link, or whose owner and
//   DACL cannot be read, is written in place; any other is replaced, and
//   written in place instead when its folder allows no new file, the new
//   file cannot be given the old owner and DACL, or the replace is refused:
//   a file the user may write is saved, whoever owns it.
// - POSIX (the library's own tests and tools): a hard-linked file, or one
//   in a folder that allows no new file, is written in place without a
//   journal (a kill there can leave a mix); others are replaced.
// The journal's place: NAME.journal beside the file; where the folder
// allows no new file (or another file has that name),
// %LOCALAPPDATA%\plixcfg\ under a name made from the file's full path.
// Where the journal cannot be written (a full disk, or neither place
// open), the file is not touched and the save fails. The journal and its
// folder are flushed before the file is touched.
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

// Puts right what a save cut short left for the file at path, before it is
// read: a whole journal is rolled back into the file (the file then holds
// its old bytes), one cut short is removed (the file was not touched yet),
// and the save's own temporary files beside it (NAME.XXXXXXXX.tmp, which
// earlier versions also used for the backup of a replace) are removed.
// When the file itself is missing, the newest of those is put back under
// the name first, as it holds the only copy of the bytes; a journal whose
// file is missing stays. Only one saver may run: the tool calls this while
// it holds its mutex. False when something could not be put right and was
// left as it was.
bool RepairSaveLeftovers(const char* path);

// Streams the file through sink in chunks of a fixed size, so any file is
// read in constant memory. A sharing violation at open is retried for about
// a second. Returns 1 when the file was read to its end or sink stopped it,
// -1 when it does not exist, 0 when it exists but cannot be read.
int ReadFileChunks(const char* path, ChunkSink sink, void* context);

// Frees a block from ReadWholeFile, CfgJoinLines or the line list; null is
// ignored.
void FreeBlock(void* block);
