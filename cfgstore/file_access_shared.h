// What the two platform halves of file_access share: the name rule, the
// sizes, the test seam's budget and the body of a save. Internal to the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cfgstore/file_access.h"
#include "cfgstore/file_calls.h"

namespace file_access {

constexpr size_t kChunkSize = 64 * 1024;
// A save's pieces: under Wine every call is costly, so a large file goes in
// few of them.
constexpr size_t kSaveChunkSize = 1024 * 1024;
constexpr int64_t kMaxFileSize = INT64_C(0x7FFFFFFF);

// Windows file names cannot hold '*' or '?', so neither build accepts them
// (FindFirstFileW would match them as patterns).
bool HasWildcard(const char* path);

// The content of a save: the whole of it, or a source giving it piece by
// piece; and what must still be under the name, if anything.
struct SaveBody {
  const char* data;  // null: take it from source
  size_t size;
  ChunkSource source;
  void* context;
  const SaveExpectation* expect;  // null: whatever is there is replaced
};

// A read's buffer no larger than the file (and one byte to meet its end):
// Wine touches every page of the buffer a read is given, and a block freed
// by the heap comes back unmapped, so a small file read into kChunkSize
// cost sixteen page faults.
inline size_t ReadChunkFor(uint64_t fileSize) {
  return fileSize < kChunkSize ? static_cast<size_t>(fileSize) + 1 : kChunkSize;
}

// The pieces of a save as large as the old file, within kChunkSize and
// kSaveChunkSize: under Wine a block of a megabyte is mapped anew by each
// malloc, which a small file's save would pay twice for nothing.
inline size_t SaveChunkFor(uint64_t oldSize) {
  return oldSize < kChunkSize ? kChunkSize : oldSize > kSaveChunkSize ? kSaveChunkSize : static_cast<size_t>(oldSize);
}

// Writes the body through writeAll(data, size) -> bool, in pieces of chunk
// bytes when it comes from a source.
template <typename WriteAll>
bool WriteBody(const SaveBody& body, size_t chunk, WriteAll writeAll) {
  if (body.data) return writeAll(body.data, body.size);
  char* buffer = static_cast<char*>(std::malloc(chunk));
  bool ok = buffer != nullptr;
  for (size_t n; ok && (n = body.source(body.context, buffer, chunk)) > 0;) ok = writeAll(buffer, n);
  std::free(buffer);
  return ok;
}

// What a save found under the name, against what it was to expect.
enum class Look { kAsExpected, kOther, kUnreadable };

// Reads the file at path through expect (no file is kOther).
Look LookAtName(const char* path, const SaveExpectation& expect);

// A save's body beside the bytes the file holds, read in step with them to
// the first byte that differs: a save that would change nothing writes
// nothing, and a write in place starts where the bytes first differ.
class BodyDiff {
 public:
  explicit BodyDiff(const SaveBody& body) : body_(body) {}
  ~BodyDiff();
  BodyDiff(const BodyDiff&) = delete;
  BodyDiff& operator=(const BodyDiff&) = delete;

  // Reads the open file from its start, through os, to its end, beside
  // the body and through expect's sink when there is one. kAsExpected when
  // the file holds what expect expects (or nothing is expected).
  Look Compare(const FileCalls& os, FileRef file, const SaveExpectation* expect);
  // After Compare: the file holds the body's bytes exactly.
  bool Same() const { return same_; }
  // Where the body first differs from the file (0 before Compare).
  uint64_t From() const { return from_; }
  // The body from From() on, through writeAll(data, size) -> bool.
  template <typename WriteAll>
  bool WriteRest(WriteAll writeAll);

 private:
  // The next bytes of the body into the piece; false at its end.
  bool Refill();

  const SaveBody& body_;
  bool same_ = false;
  uint64_t from_ = 0;
  char* buffer_ = nullptr;  // the piece, for a body from a source
  size_t capacity_ = 0;
  const char* piece_ = nullptr;
  size_t at_ = 0;
  size_t end_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

template <typename WriteAll>
bool BodyDiff::WriteRest(WriteAll writeAll) {
  if (!started_) {
    if (body_.data) return writeAll(body_.data, body_.size);
    return WriteBody(body_, SaveChunkFor(0), writeAll);
  }
  if (at_ < end_ && !writeAll(piece_ + at_, end_ - at_)) return false;
  at_ = end_;
  while (Refill()) {
    if (!writeAll(piece_, end_)) return false;
    at_ = end_;
  }
  return true;
}

enum class SaveResult { kSaved, kFailed, kNotAsExpected };

// The platform half of SaveFileAtomic, SaveFileAtomicFrom and
// SaveFileAtomicIfUnchanged.
SaveResult SaveBodyAtomic(const char* path, const SaveBody& body);

}  // namespace file_access
