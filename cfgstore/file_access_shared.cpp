#include "cfgstore/file_access_shared.h"

#include <cerrno>
#include <cstring>

namespace file_access {

bool HasWildcard(const char* path) { return std::strpbrk(path, "*?") != nullptr; }

Look LookAtName(const char* path, const SaveExpectation& expect) {
  const int read = ReadFileChunks(path, expect.sink, expect.context);
  if (read == 0) return Look::kUnreadable;
  return read == 1 && expect.same(expect.context) ? Look::kAsExpected : Look::kOther;
}

}  // namespace file_access

#ifndef _WIN32
namespace {
uint32_t lastSaveError = 0;
}  // namespace

uint32_t LastSaveError() { return lastSaveError; }
#endif

namespace {

bool Saved(file_access::SaveResult result) {
  const bool ok = result != file_access::SaveResult::kFailed;
#ifndef _WIN32
  lastSaveError = ok ? 0 : errno ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO);
#endif
  return ok;
}

}  // namespace

bool SaveFileAtomic(const char* path, const void* data, size_t size) {
  const char* bytes = data ? static_cast<const char*>(data) : "";
  errno = 0;
  return Saved(file_access::SaveBodyAtomic(path, {bytes, size, nullptr, nullptr, nullptr}));
}

bool SaveFileAtomicFrom(const char* path, ChunkSource source, void* context) {
  errno = 0;
  return Saved(file_access::SaveBodyAtomic(path, {nullptr, 0, source, context, nullptr}));
}

int SaveFileAtomicIfUnchanged(const char* path, ChunkSource source, void* context, const SaveExpectation& expect) {
  errno = 0;
  const file_access::SaveResult result = file_access::SaveBodyAtomic(path, {nullptr, 0, source, context, &expect});
  if (!Saved(result)) return 0;
  return result == file_access::SaveResult::kSaved ? 1 : -1;
}

void FreeBlock(void* block) { std::free(block); }
