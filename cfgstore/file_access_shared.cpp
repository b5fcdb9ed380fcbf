#include "cfgstore/file_access_shared.h"

#include <cstring>

namespace file_access {

bool HasWildcard(const char* path) { return std::strpbrk(path, "*?") != nullptr; }

#ifdef PLIX_WRITE_FAULT_SEAM
namespace {
int64_t writeFaultBudget = -1;
}  // namespace

size_t WriteAllowance(size_t size, bool* fault) {
  *fault = false;
  if (writeFaultBudget < 0) return size;
  if (static_cast<uint64_t>(writeFaultBudget) < size) {
    *fault = true;
    size_t allowed = static_cast<size_t>(writeFaultBudget);
    writeFaultBudget = -1;
    return allowed;
  }
  writeFaultBudget -= static_cast<int64_t>(size);
  return size;
}
#endif

}  // namespace file_access

bool SaveFileAtomic(const char* path, const void* data, size_t size) {
  const char* bytes = data ? static_cast<const char*>(data) : "";
  return file_access::SaveBodyAtomic(path, {bytes, size, nullptr, nullptr});
}

bool SaveFileAtomicFrom(const char* path, ChunkSource source, void* context) {
  return file_access::SaveBodyAtomic(path, {nullptr, 0, source, context});
}

void FreeBlock(void* block) { std::free(block); }

#ifdef PLIX_WRITE_FAULT_SEAM
void SetWriteFaultForTest(int64_t bytes) { file_access::writeFaultBudget = bytes < 0 ? -1 : bytes; }
#endif
