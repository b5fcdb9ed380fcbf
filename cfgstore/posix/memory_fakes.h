// Memory running out, injected by wrapping malloc and realloc at link time
// (-Wl,--wrap=malloc,--wrap=realloc; the fault tests' program only), so the
// product's store is built and linked unchanged.
#pragma once

namespace fakes {

// Allocations through malloc/realloc that still succeed; -1: no limit.
extern long allocationsLeft;
// With this set only the one allocation fails: the limit is lifted after it,
// as when other memory is freed meanwhile.
extern bool allocationRecovers;
// The allocations that failed since the last ClearMemory.
extern long allocationsFailed;

void ClearMemory();

}  // namespace fakes
