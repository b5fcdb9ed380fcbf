// The end of the session (log off, shut down, restart): Windows asks the
// dialog, tells it, and then ends the process without destroying any
// window. What the player applied is on disk before the process goes; a
// cancelled end changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

// What Windows sends before it ends the session; returns the dialog's answer
// to the question (TRUE lets the session end).
LRESULT EndSession(HWND dialog, bool ending) {
  bool asked = false;
  const LRESULT allowed = Send(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, &asked);
  EXPECT_TRUE(asked) << "no answer to WM_QUERYENDSESSION";
  bool told = false;
  Send(dialog, WM_ENDSESSION, ending ? TRUE : FALSE, ENDSESSION_LOGOFF, &told);
  EXPECT_TRUE(told) << "no answer to WM_ENDSESSION";
  return allowed;
}

struct EndCase : CaseRow {
  const char* cfg;
  int applyClick;  // clicked and applied before the end, or 0
  const char* expected;  // what a normal close would have written
};

using EndSessionTest = OpenedRunTest<EndCase>;

TEST_P(EndSessionTest, TheFileIsWrittenBeforeTheProcessIsEnded) {
  const EndCase& c = GetParam();
  if (c.applyClick) run.Apply({c.applyClick});
  EXPECT_EQ(EndSession(run.dialog, true), TRUE) << "the tool held up the end of the session";
  EXPECT_EQ(TopLevelWindows(run.tool.Pid()), std::vector<HWND>{run.dialog})
      << "a message box at the end of the session";
  // What Windows does next: the process ends, no window destroyed.
  run.tool.Kill();
  EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"}) << "a stray file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndSessionTest,
    ::testing::Values(EndCase{"AppliedChange", kWindowedCfg, IDC_FULLSCREEN, kWindowedToFullScreen},
                      EndCase{"NothingApplied", kLfOnlyCfg, 0, kLfOnlyCfgRewritten}),
    CaseName());

// The process may still see its dialog destroyed after the end-of-session
// write: that destroy writes nothing a second time.
TEST(EndSessionThenCloseTest, WritesOnlyOnce) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kWindowedCfg));
  run.Apply({IDC_FULLSCREEN});
  EndSession(run.dialog, true);
  ASSERT_TRUE(SameBytes(kWindowedToFullScreen, run.Cfg()));
  constexpr char kLater[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n; written after the tool\r\n";
  ASSERT_TRUE(run.WriteCfg(kLater));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kLater, run.Cfg()));
}

// The end was cancelled (another program refused it): the run goes on, and
// the one write happens at the normal close.
TEST(CancelledEndSessionTest, ChangesNothing) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kWindowedCfg));
  EXPECT_EQ(EndSession(run.dialog, false), TRUE);
  EXPECT_TRUE(run.tool.Running());
  EXPECT_TRUE(SameBytes(kWindowedCfg, run.Cfg())) << "written at a cancelled end";
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  EXPECT_TRUE(run.Enabled(IDC_APPLY));

  run.Apply({IDC_FULLSCREEN});
  EXPECT_EQ(run.Status(), Narrow(kStatusApplied));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

}  // namespace
