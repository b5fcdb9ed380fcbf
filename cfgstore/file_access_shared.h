// What the two platform halves of file_access share: the name rule, the
// sizes, the test seam's budget and the body of a save. Internal to the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cfgstore/file_access.h"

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

enum class SaveResult { kSaved, kFailed, kNotAsExpected };

// The platform half of SaveFileAtomic, SaveFileAtomicFrom and
// SaveFileAtomicIfUnchanged.
SaveResult SaveBodyAtomic(const char* path, const SaveBody& body);

}  // namespace file_access
