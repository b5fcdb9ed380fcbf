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

// How many of the next size bytes may reach the disk before the test seam's
// simulated full disk; *fault is set when the write must then fail. Without
// the seam (the product) every byte may.
#if defined(PLIX_WRITE_FAULT_SEAM) && !defined(_WIN32)
size_t WriteAllowance(size_t size, bool* fault);
#else
inline size_t WriteAllowance(size_t size, bool* fault) {
  *fault = false;
  return size;
}
#endif

// The content of a save: the whole of it, or a source giving it piece by piece.
struct SaveBody {
  const char* data;  // null: take it from source
  size_t size;
  ChunkSource source;
  void* context;
};

// Writes the body through writeAll(data, size) -> bool, a chunk at a time
// when it comes from a source.
template <typename WriteAll>
bool WriteBody(const SaveBody& body, WriteAll writeAll) {
  if (body.data) return writeAll(body.data, body.size);
  char* buffer = static_cast<char*>(std::malloc(kSaveChunkSize));
  bool ok = buffer != nullptr;
  for (size_t n; ok && (n = body.source(body.context, buffer, kSaveChunkSize)) > 0;) ok = writeAll(buffer, n);
  std::free(buffer);
  return ok;
}

// The platform half of SaveFileAtomic and SaveFileAtomicFrom.
bool SaveBodyAtomic(const char* path, const SaveBody& body);

}  // namespace file_access
