// The start-up guards: one copy at a time, none while the game runs, and a
// copy that was killed does not lock out the next.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

constexpr wchar_t kToolMutex[] = L"Kestal Software PLIX CONFIG";
constexpr wchar_t kGameMutex[] = L"Kestal Software PLIX INTERFACE";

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

TEST(GuardsTest, SecondCopyExitsWithoutWindow) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kLfOnlyCfg));
  ToolProcess first;
  HWND dialog;
  ASSERT_TRUE(OpenTool(first, ToolExePath(), folder.Path(), &dialog));
  EXPECT_TRUE(MutexOwnedElsewhere(kToolMutex)) << "the first copy does not hold its mutex";
  // The probe's handle stays open while the tool runs.
  EXPECT_TRUE(MutexExists(kGameMutex)) << "the game's mutex object went away after the probe";

  EXPECT_TRUE(RefusesToStart(folder)) << "the second copy";
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(::IsWindowVisible(dialog)) << "the first copy's dialog";
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
  ASSERT_TRUE(CloseTool(first, dialog));
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, folder.Read(L"plix.cfg")));
}

struct HeldCase {
  const char* name;
  const wchar_t* mutex;
  bool owned;  // false: the mutex exists but nobody owns it
  bool starts;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldMutexTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldMutexTest, DecidesTheStart) {
  const HeldCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kLfOnlyCfg));
  {
    HeldMutex held(c.mutex, c.owned);
    ASSERT_NE(held.handle, nullptr);
    ASSERT_NE(held.error, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "someone else holds it";
    if (!c.starts) {
      EXPECT_TRUE(RefusesToStart(folder));
    } else {
      ToolProcess tool;
      HWND dialog;
      ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
      ASSERT_TRUE(CloseTool(tool, dialog));
      EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, folder.Read(L"plix.cfg")));
      return;
    }
  }
  // Once the mutex is gone the tool starts.
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog)) << "after the mutex was released";
  ASSERT_TRUE(CloseTool(tool, dialog));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldMutexTest,
    ::testing::Values(HeldCase{"ToolMutexOwned", kToolMutex, true, false},
                      HeldCase{"GameRunning", kGameMutex, true, false},
                      HeldCase{"GameMutexLeftUnowned", kGameMutex, false, true}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST(GuardsTest, KilledCopyDoesNotBlockTheNext) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kLfOnlyCfg));
  {
    ToolProcess killed;
    HWND dialog;
    ASSERT_TRUE(OpenTool(killed, ToolExePath(), folder.Path(), &dialog));
    killed.Kill();
    ASSERT_FALSE(killed.Running());
  }
  EXPECT_TRUE(SameBytes(kLfOnlyCfg, folder.Read(L"plix.cfg"))) << "a killed copy wrote the file";

  ToolProcess next;
  HWND dialog;
  ASSERT_TRUE(OpenTool(next, ToolExePath(), folder.Path(), &dialog)) << "after a copy was killed";
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
  ASSERT_TRUE(CloseTool(next, dialog));
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, folder.Read(L"plix.cfg")));
}

}  // namespace
