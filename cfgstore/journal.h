// The journal behind a write in place, the same on every system: before a
// file is written in place its old bytes are copied to a journal in the
// saver's own folder and flushed; a kill midway leaves the journal, from
// which the next start (RollBackJournal) puts the old bytes back. The
// system's calls come through a FileCalls table. Internal to the store.
//
// Format, little-endian:
//   0 "PLIXJNL3"   8 u64 from       16 u64 old length
//  24 u64 volume  32 u64 index      40 u32 name bytes   44 u32 CRC-32
//  48 the file's name (name bytes), then its old bytes from `from` to the
//     old length.
// Whole when its size is exactly that and the CRC-32 over all of it (the
// CRC field taken as 0) matches: one checksum, the system's own, as a
// journal is flushed once and a power cut may leave its length on disk
// without its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cfgstore/file_calls.h"

namespace file_access {

// The file a journal is for: open for reading and writing, its save lock
// held (FileCalls::lockForSave), its identity and full name as the system
// spells it (UTF-16 on Windows, bytes on POSIX).
struct JournalSubject {
  FileRef file;
  FileId id;
  const void* name;
  size_t nameSize;  // in bytes, at most kMaxJournalName
};

constexpr size_t kMaxJournalName = 65536;

// The journal's file name in the saver's folder:
// "VVVVVVVVVVVVVVVV-IIIIIIIIIIIIIIII-CCCCCCCC.journal", the volume and
// index (16 digits each) and the CRC-32 of the name (8), in lower-case hex.
// The name's part keeps apart two files of one identity, as Wine gives all
// of a drive one volume serial whatever the Unix file systems below it.
constexpr size_t kJournalNameSize = 51;  // with the NUL
void JournalName(const FileCalls& os, const JournalSubject& subject, char out[kJournalNameSize]);

enum class Rollback {
  kNone,       // no journal of the saver's for this file
  kUndone,     // a whole one named this file: its old bytes are back, flushed, and it is removed
  kDiscarded,  // one cut short (the file was not touched yet): removed
  kLeft,       // one that names another file or fails the saver's checks: left as it is
  kFailed      // one that could not be applied or removed: left for the next start
};

// Puts right what a write in place of subject cut short left.
Rollback RollBackJournal(const FileCalls& os, const JournalSubject& subject);

// Writes the new bytes of subject.file from `from` on, behind a journal:
// the old bytes from `from` to the end go to a new journal, flushed; then
// write(context, file, from, &end) writes the new bytes from `from`
// (setting end to where they end); the file is cut to end and flushed,
// and the journal removed. A failure before the file is touched leaves it
// untouched; one after puts the old bytes back from the journal. False on
// failure, with the system's reason kept where the system keeps it.
using WriteNew = bool (*)(void* context, FileRef file, uint64_t from, uint64_t* end);
bool WriteBehindJournal(const FileCalls& os, const JournalSubject& subject, uint64_t from, WriteNew write,
                        void* context);

}  // namespace file_access
