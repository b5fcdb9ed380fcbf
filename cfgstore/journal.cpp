#include "cfgstore/journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace file_access {

namespace {

constexpr char kMagic[8] = {'P', 'L', 'I', 'X', 'J', 'N', 'L', '3'};
constexpr size_t kHeaderSize = 48;
// The old bytes move in pieces no larger than this: under Wine a block of
// a megabyte is mapped anew by each malloc.
constexpr size_t kMaxPiece = 1024 * 1024;

struct Header {
  uint64_t from;
  uint64_t oldLength;
  FileId id;
  uint32_t nameBytes;
  uint32_t crc;
};

void Put(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t Get(const unsigned char* at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

void Encode(const Header& h, unsigned char* out) {
  std::memcpy(out, kMagic, 8);
  Put(out + 8, h.from, 8);
  Put(out + 16, h.oldLength, 8);
  Put(out + 24, h.id.volume, 8);
  Put(out + 32, h.id.index, 8);
  Put(out + 40, h.nameBytes, 4);
  Put(out + 44, h.crc, 4);
}

bool Decode(const unsigned char* in, Header* h) {
  if (std::memcmp(in, kMagic, 8) != 0) return false;
  h->from = Get(in + 8, 8);
  h->oldLength = Get(in + 16, 8);
  h->id = {Get(in + 24, 8), Get(in + 32, 8)};
  h->nameBytes = static_cast<uint32_t>(Get(in + 40, 4));
  h->crc = static_cast<uint32_t>(Get(in + 44, 4));
  return true;
}

// The CRC of a header, its own field taken as 0.
uint32_t HeaderCrc(const FileCalls& os, Header h) {
  h.crc = 0;
  unsigned char bytes[kHeaderSize];
  Encode(h, bytes);
  return os.crc32(0, bytes, sizeof bytes);
}

bool ReadExactly(const FileCalls& os, FileRef file, uint64_t offset, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    size_t got = 0;
    if (!os.readAt(file, offset, at, size, &got)) return false;
    if (got == 0) return false;
    at += got;
    offset += got;
    size -= got;
  }
  return true;
}

// Copies length bytes from in at inAt to out at outAt, adding them to *crc
// when it is given; with check, only reads and sums them.
bool Copy(const FileCalls& os, FileRef in, uint64_t inAt, FileRef out, uint64_t outAt, uint64_t length,
          uint32_t* crc) {
  if (length == 0) return true;
  const size_t piece = length < kMaxPiece ? static_cast<size_t>(length) : kMaxPiece;
  char* buffer = static_cast<char*>(std::malloc(piece));
  bool ok = buffer != nullptr;
  for (uint64_t done = 0; ok && done < length;) {
    const size_t n = length - done < piece ? static_cast<size_t>(length - done) : piece;
    ok = ReadExactly(os, in, inAt + done, buffer, n);
    if (ok && crc) *crc = os.crc32(*crc, buffer, n);
    if (ok && out != kNoFile) ok = os.writeAt(out, outAt + done, buffer, n);
    done += n;
  }
  std::free(buffer);
  return ok;
}

// Keeps the reason of the first failure through the undoing after it.
class FirstError {
 public:
  explicit FirstError(const FileCalls& os) : os_(os), error_(os.lastError()) {}
  ~FirstError() { os_.setLastError(error_); }
  FirstError(const FirstError&) = delete;
  FirstError& operator=(const FirstError&) = delete;

 private:
  const FileCalls& os_;
  uint32_t error_;
};

}  // namespace

void JournalName(const FileCalls& os, const JournalSubject& subject, char out[kJournalNameSize]) {
  std::snprintf(out, kJournalNameSize, "%016llx-%016llx-%08lx.journal",
                static_cast<unsigned long long>(subject.id.volume), static_cast<unsigned long long>(subject.id.index),
                static_cast<unsigned long>(os.crc32(0, subject.name, subject.nameSize)));
}

Rollback RollBackJournal(const FileCalls& os, const JournalSubject& subject) {
  char name[kJournalNameSize];
  JournalName(os, subject, name);
  bool absent = false;
  const FileRef journal = os.openJournal(name, &absent);
  if (journal == kNoFile) return absent ? Rollback::kNone : Rollback::kLeft;
  uint64_t size = 0;
  unsigned char head[kHeaderSize];
  Header h{};
  if (!os.sizeOf(journal, &size)) {
    os.close(journal);
    return Rollback::kFailed;
  }
  // The header goes in last: without it the journal was cut short, before
  // the file was touched.
  bool whole = size >= kHeaderSize && ReadExactly(os, journal, 0, head, sizeof head) && Decode(head, &h) &&
               h.from <= h.oldLength && h.nameBytes <= kMaxJournalName &&
               size == kHeaderSize + h.nameBytes + (h.oldLength - h.from);
  if (whole) {
    if (!(h.id == subject.id) || h.nameBytes != subject.nameSize) {
      os.close(journal);
      return Rollback::kLeft;
    }
    char* name = static_cast<char*>(std::malloc(h.nameBytes + 1));
    const bool named = name && ReadExactly(os, journal, kHeaderSize, name, h.nameBytes) &&
                       std::memcmp(name, subject.name, h.nameBytes) == 0;
    std::free(name);
    if (!named) {
      os.close(journal);
      return name ? Rollback::kLeft : Rollback::kFailed;
    }
    uint32_t crc = HeaderCrc(os, h);
    crc = os.crc32(crc, subject.name, subject.nameSize);
    whole = Copy(os, journal, kHeaderSize + h.nameBytes, kNoFile, 0, h.oldLength - h.from, &crc) && crc == h.crc;
  }
  if (!whole) return os.removeJournal(journal) ? Rollback::kDiscarded : Rollback::kFailed;
  const bool undone = Copy(os, journal, kHeaderSize + h.nameBytes, subject.file, h.from, h.oldLength - h.from,
                           nullptr) &&
                      os.cutTo(subject.file, h.oldLength) && os.flush(subject.file);
  // Kept while it holds the only whole copy of the old bytes.
  if (!undone) {
    os.close(journal);
    return Rollback::kFailed;
  }
  return os.removeJournal(journal) ? Rollback::kUndone : Rollback::kFailed;
}

bool WriteBehindJournal(const FileCalls& os, const JournalSubject& subject, uint64_t from, WriteNew write,
                        void* context) {
  uint64_t oldLength = 0;
  if (!os.sizeOf(subject.file, &oldLength) || subject.nameSize > kMaxJournalName) return false;
  if (from > oldLength) from = oldLength;
  char name[kJournalNameSize];
  JournalName(os, subject, name);
  FileRef journal = os.createJournal(name);
  if (journal == kNoFile) return false;
  Header h{from, oldLength, subject.id, static_cast<uint32_t>(subject.nameSize), 0};
  uint32_t crc = HeaderCrc(os, h);
  crc = os.crc32(crc, subject.name, subject.nameSize);
  bool ok = os.writeAt(journal, kHeaderSize, subject.name, subject.nameSize) &&
            Copy(os, subject.file, from, journal, kHeaderSize + subject.nameSize, oldLength - from, &crc);
  h.crc = crc;
  unsigned char head[kHeaderSize];
  Encode(h, head);
  ok = ok && os.writeAt(journal, 0, head, sizeof head) && os.flush(journal);
  if (!ok) {
    FirstError keep(os);
    os.removeJournal(journal);
    return false;
  }
  uint64_t end = from;
  // Writes that ran on past the old end made the file that long already.
  ok = write(context, subject.file, from, &end) && (end >= oldLength || os.cutTo(subject.file, end)) &&
       os.flush(subject.file);
  if (ok && os.removeJournal(journal)) return true;
  // A journal that stays would undo this save at the next start: undone
  // now, the failure is told as it is.
  FirstError keep(os);
  if (ok) journal = kNoFile;
  if (journal != kNoFile) os.close(journal);
  RollBackJournal(os, subject);
  return false;
}

}  // namespace file_access
