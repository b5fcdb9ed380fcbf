// A virus scanner, backup or sync tool holds plix.cfg for a moment after it
// changes. Such a moment as the tool starts is waited out: the dialog loads
// as usual. (A hold for the whole start shows the file as unreadable:
// faults_test.cpp.)
#include <windows.h>

#include <cwchar>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct Hidden {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindAnyDialog(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Hidden*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t cls[16] = {};
  ::GetClassNameW(window, cls, 16);
  if (owner != search->pid || std::wcscmp(cls, L"#32770") != 0) return TRUE;
  search->found = window;
  return FALSE;
}

// The dialog window of process pid, shown or not: it exists, still hidden,
// while the dialog initialises (and loads the file).
HWND WaitDialogCreated(ToolProcess& tool) {
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  Hidden search{tool.Pid(), nullptr};
  while (!search.found && tool.Running() && ::GetTickCount64() < end) {
    ::EnumWindows(FindAnyDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(5);
  }
  return search.found;
}

TEST(BriefLockTest, AHoldAsTheToolStartsIsWaitedOut) {
  ToolRun run;
  ASSERT_TRUE(run.folder.Ok() && run.WriteCfg(kWindowedCfg));
  Exclusive held(run.CfgPath());
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);

  ASSERT_TRUE(run.tool.Start(ToolExePath(), run.folder.Path())) << Narrow(run.tool.Error());
  HWND created = WaitDialogCreated(run.tool);
  ::Sleep(300);
  // Still hidden: its initialisation is waiting for the file.
  const bool waited = created && !::IsWindowVisible(created);
  held.Release();
  ASSERT_NE(created, nullptr) << "no dialog window";
  EXPECT_TRUE(waited) << "the dialog showed while the file was still held";

  run.dialog = run.tool.WaitDialog();
  ASSERT_EQ(run.dialog, created);
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  EXPECT_TRUE(run.Checked(IDC_WINDOWED));
  EXPECT_TRUE(run.Enabled(IDC_APPLY));
  run.Apply({IDC_FULLSCREEN});
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, run.Cfg()));
}

}  // namespace
