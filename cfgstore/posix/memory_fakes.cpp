/*
 * Counts down one budget shared by the malloc and realloc wrappers, which ask AllocationFails
 * first and reach the real allocator only when it returns false.
 */
#include "cfgstore/posix/memory_fakes.h"

#include <cstddef>

extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
}

namespace fakes {

long allocationsLeft = -1;
bool allocationRecovers = false;
long allocationsFailed = 0;

void ClearMemory() {
  allocationsLeft = -1;
  allocationRecovers = false;
  allocationsFailed = 0;
}

}  // namespace fakes

namespace {

bool AllocationFails() {
  if (fakes::allocationsLeft == 0) {
    ++fakes::allocationsFailed;
    if (fakes::allocationRecovers) fakes::allocationsLeft = -1;
    return true;
  }
  // With 2 left, two calls pass and the third fails; a negative count is never lowered, so it
  // stays unlimited.
  if (fakes::allocationsLeft > 0) --fakes::allocationsLeft;
  return false;
}

}  // namespace

extern "C" {

void* __wrap_malloc(size_t size) { return AllocationFails() ? nullptr : __real_malloc(size); }

void* __wrap_realloc(void* block, size_t size) {
  return AllocationFails() ? nullptr : __real_realloc(block, size);
}

}  // extern "C"
