// The end of the session (log off, shut down, restart): Windows asks the
// dialog, tells it, and then ends the process without destroying any
// window. What the player applied is on disk before the process goes; a
// cancelled end changes nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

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

struct EndCase {
  const char* name;
  const char* cfg;
  int applyClick;  // clicked and applied before the end, or 0
  const char* expected;  // what a normal close would have written
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndSessionTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndSessionTest, TheFileIsWrittenBeforeTheProcessIsEnded) {
  const EndCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", c.cfg));
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  if (c.applyClick) {
    Click(dialog, c.applyClick);
    Click(dialog, kApply);
  }
  EXPECT_EQ(EndSession(dialog, true), TRUE) << "the tool held up the end of the session";
  EXPECT_EQ(TopLevelWindows(tool.Pid()), std::vector<HWND>{dialog}) << "a message box at the end of the session";
  // What Windows does next: the process ends, no window destroyed.
  tool.Kill();
  EXPECT_TRUE(SameBytes(c.expected, folder.Read(L"plix.cfg")));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plix.cfg"}) << "a stray file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndSessionTest,
    ::testing::Values(EndCase{"AppliedChange", kWindowedCfg, 1003, kWindowedToFullScreen},
                      EndCase{"NothingApplied", kLfOnlyCfg, 0, kLfOnlyCfgRewritten}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The process may still see its dialog destroyed after the end-of-session
// write: that destroy writes nothing a second time.
TEST(EndSessionThenCloseTest, WritesOnlyOnce) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kWindowedCfg));
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  Click(dialog, 1003);
  Click(dialog, kApply);
  EndSession(dialog, true);
  ASSERT_TRUE(SameBytes(kWindowedToFullScreen, folder.Read(L"plix.cfg")));
  constexpr char kLater[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n; written after the tool\r\n";
  ASSERT_TRUE(folder.Write(L"plix.cfg", kLater));
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kLater, folder.Read(L"plix.cfg")));
}

// The end was cancelled (another program refused it): the run goes on, and
// the one write happens at the normal close.
TEST(CancelledEndSessionTest, ChangesNothing) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kWindowedCfg));
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  EXPECT_EQ(EndSession(dialog, false), TRUE);
  EXPECT_TRUE(tool.Running());
  EXPECT_TRUE(SameBytes(kWindowedCfg, folder.Read(L"plix.cfg"))) << "written at a cancelled end";
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
  EXPECT_TRUE(IsControlEnabled(dialog, kApply));

  Click(dialog, 1003);
  Click(dialog, kApply);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusApplied));
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, folder.Read(L"plix.cfg")));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

}  // namespace
