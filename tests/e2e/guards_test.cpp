// The start-up guards: one copy at a time, none while the game runs, and a
// copy that was killed does not lock out the next.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"
#include "tests/test_support.h"

namespace {

// True when some process owns the named mutex (it exists and a wait times out).
bool MutexOwnedElsewhere(const wchar_t* name) {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
  if (!mutex) return false;
  const DWORD wait = ::WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  return wait == WAIT_TIMEOUT;
}

bool MutexExists(const wchar_t* name) {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
  if (mutex) ::CloseHandle(mutex);
  return mutex != nullptr;
}

struct HeldMutex {
  HANDLE handle;
  DWORD error;
  HeldMutex(const wchar_t* name, bool owned)
      : handle(::CreateMutexW(nullptr, owned, name)), error(::GetLastError()) {}
  ~HeldMutex() {
    if (!handle) return;
    ::ReleaseMutex(handle);
    ::CloseHandle(handle);
  }
};

// A copy that must refuse to start: it ends at once, shows no window and
// leaves the file alone (an LF-only file would come back with CR LF).
::testing::AssertionResult RefusesToStart(const GameFolder& folder) {
  ToolProcess tool;
  if (!tool.Start(ToolExePath(), folder.Path()))
    return ::testing::AssertionFailure() << Narrow(tool.Error());
  bool sawWindow = false;
  if (!tool.WaitExitWatchingWindows(kExitTimeoutMs, &sawWindow))
    return ::testing::AssertionFailure() << "it did not end within " << kExitTimeoutMs << " ms"
                                         << (sawWindow ? " and showed a window" : "");
  if (sawWindow) return ::testing::AssertionFailure() << "it showed a window before ending";
  const std::string now = folder.Read(L"plix.cfg");
  if (now != kLfOnlyCfg) return ::testing::AssertionFailure() << "it touched plix.cfg";
  return ::testing::AssertionSuccess();
}

// A run that starts as usual: its dialog shows the file loaded, and its
// close rewrites the LF-only file with CR LF.
void StartsAndCloses(ToolRun& run, const char* when) {
  SCOPED_TRACE(when);
  ASSERT_TRUE(run.Open(nullptr));
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, run.Cfg()));
}

TEST(GuardsTest, SecondCopyExitsWithoutWindow) {
  ToolRun first;
  ASSERT_TRUE(first.Open(kLfOnlyCfg));
  EXPECT_TRUE(MutexOwnedElsewhere(kToolMutexName)) << "the first copy does not hold its mutex";
  // The probe's handle stays open while the tool runs.
  EXPECT_TRUE(MutexExists(kGameMutexName)) << "the game's mutex object went away after the probe";

  EXPECT_TRUE(RefusesToStart(first.folder)) << "the second copy";
  EXPECT_TRUE(first.tool.Running());
  EXPECT_TRUE(::IsWindowVisible(first.dialog)) << "the first copy's dialog";
  EXPECT_EQ(first.Status(), Narrow(kStatusLoaded));
  ASSERT_TRUE(first.Close());
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, first.Cfg()));
}

struct HeldCase : CaseRow {
  const wchar_t* mutex;
  bool owned;  // false: the mutex exists but nobody owns it
  bool starts;
};

using HeldMutexTest = ToolRunTestWithParam<HeldCase>;

TEST_P(HeldMutexTest, DecidesTheStart) {
  const HeldCase& c = GetParam();
  ASSERT_TRUE(run.folder.Ok() && run.WriteCfg(kLfOnlyCfg));
  {
    HeldMutex held(c.mutex, c.owned);
    ASSERT_NE(held.handle, nullptr);
    ASSERT_NE(held.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "someone else holds it";
    if (c.starts) {
      StartsAndCloses(run, "while the mutex is held");
      return;
    }
    EXPECT_TRUE(RefusesToStart(run.folder));
  }
  // Once the mutex is gone the tool starts.
  StartsAndCloses(run, "after the mutex was released");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldMutexTest,
    ::testing::Values(HeldCase{"ToolMutexOwned", kToolMutexName, true, false},
                      HeldCase{"GameRunning", kGameMutexName, true, false},
                      HeldCase{"GameMutexLeftUnowned", kGameMutexName, false, true}),
    CaseName());

TEST(GuardsTest, KilledCopyDoesNotBlockTheNext) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kLfOnlyCfg));
  run.tool.Kill();
  ASSERT_FALSE(run.tool.Running());
  EXPECT_TRUE(SameBytes(kLfOnlyCfg, run.Cfg())) << "a killed copy wrote the file";

  ToolRun next;
  ASSERT_TRUE(next.OpenAs(ToolExePath(), run.folder.Path())) << "after a copy was killed";
  EXPECT_EQ(next.Status(), Narrow(kStatusLoaded));
  ASSERT_TRUE(next.Close());
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, run.Cfg()));
}

}  // namespace
