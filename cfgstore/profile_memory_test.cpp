// The profile cache when memory runs out while it loads a file. The faults
// come from posix/memory_fakes.cpp; the POSIX fault tests cover the other calls.
#include <gtest/gtest.h>

#include <string>

#include "cfgstore/posix/memory_fakes.h"
#include "cfgstore/profile.h"
#include "cfgstore/test_files.h"

namespace {

// Each allocation of the load fails in turn, for files down to one byte: a
// load short of memory is a file that could not be read, never replaced by
// the lines written since; any other load saves the write onto every byte.
TEST(ProfileOutOfMemory, ALoadShortOfMemoryNeverReplacesTheFile) {
  TempDir dir;
  const std::string file = dir.Path("plix.cfg");
  for (const std::string before : {"", "x", "[S]\r\nA=1"}) {
    const std::string after = before + (before.empty() ? "" : "\r\n") + "[T]\r\nK=1\r\n";
    for (long n = 0;; ++n) {
      SCOPED_TRACE(::testing::Message() << "'" << before << "', allocation " << n);
      WriteBytes(file, before);
      CfgReset();
      fakes::ClearMemory();
      fakes::allocationRecovers = true;
      fakes::allocationsLeft = n;
      CfgLoad(file.c_str());
      const bool faulted = fakes::allocationsFailed > 0;
      fakes::ClearMemory();
      CfgWriteString("T", "K", "1", file.c_str());
      const bool flushed = CfgFlush();
      EXPECT_EQ(ReadBytes(file), flushed ? after : before);
      EXPECT_EQ(flushed, !faulted);
      if (!faulted) break;
    }
  }
}

}  // namespace
