// The file calls the store's portable code (the journal) makes, in one
// table per system: cfgstore/win32/ and cfgstore/posix/ each fill one with
// their own calls. The product links the real table; the store's test
// variant links fakes in its place, so every fault is injected here.
// Internal to the store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace file_access {

// An open file: a HANDLE on Windows, a descriptor on POSIX.
using FileRef = intptr_t;
constexpr FileRef kNoFile = -1;

// What makes a file this file: st_dev and st_ino on POSIX; on Windows the
// file index alone (volume 0), as the file's name, kept beside it, names
// the drive, and under Wine a look at the volume serial costs a request to
// the mount manager (and gives every file of a drive the same).
struct FileId {
  uint64_t volume;
  uint64_t index;
};

inline bool operator==(const FileId& a, const FileId& b) { return a.volume == b.volume && a.index == b.index; }

// A save's lock: one byte this far into the file, beyond any byte a file
// of the store's holds, so that no reader is refused by it. Wine carries
// it to a Unix record lock, so two copies in two Wine prefixes, or a
// native program beside one, exclude each other.
constexpr uint64_t kSaveLockOffset = UINT64_C(1) << 62;

// Each call leaves the system's reason for a failure where the system
// keeps it (GetLastError, errno).
struct FileCalls {
  // Up to size bytes at offset into data; *got is 0 at the end.
  bool (*readAt)(FileRef file, uint64_t offset, void* data, size_t size, size_t* got);
  // All size bytes at offset, or false.
  bool (*writeAt)(FileRef file, uint64_t offset, const void* data, size_t size);
  bool (*sizeOf)(FileRef file, uint64_t* size);
  // Cuts the file (or extends it with zeros) to size bytes.
  bool (*cutTo)(FileRef file, uint64_t size);
  bool (*flush)(FileRef file);
  bool (*identify)(FileRef file, FileId* id);
  // Takes the save's lock on the file (opened for writing), or fails at
  // once when another holds it. Closing the file lets it go.
  bool (*lockForSave)(FileRef file);

  // The saver's journal of that name (JournalName in journal.h gives it)
  // in the saver's own folder.
  // A new one, created exclusively, that only the saver may open.
  FileRef (*createJournal)(const char* name);
  // An existing one, opened for reading and deleting without following a
  // link, and checked on that handle: a regular file of one link, owned by
  // the saver, that only the saver may open. kNoFile with *absent set when
  // there is none; kNoFile alone when one is there that fails the checks.
  FileRef (*openJournal)(const char* name, bool* absent);
  // Deletes an open journal through its handle and closes it.
  bool (*removeJournal)(FileRef journal);

  void (*close)(FileRef file);
  // The system's reason for the last failure, and putting it back, so the
  // journal reports the first failure, not those of its undoing.
  uint32_t (*lastError)();
  void (*setLastError)(uint32_t error);
  // CRC-32 (the zlib polynomial) of size more bytes after crc: zlib's
  // crc32 on POSIX, ntdll's RtlComputeCrc32 on Windows.
  uint32_t (*crc32)(uint32_t crc, const void* data, size_t size);
};

}  // namespace file_access
