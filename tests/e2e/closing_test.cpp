// Closing: every way out ends the tool and writes the file (CR LF line
// breaks, otherwise the same bytes); Enter closes nothing and applies nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct CloseCase : CaseRow {
  CloseRoute route;
  const char* cfg;
  int applyClick;  // a button clicked and applied before closing, or 0
  const char* expected;
};

using ClosingTest = OpenedRunTest<CloseCase>;

TEST_P(ClosingTest, EndsAndWrites) {
  const CloseCase& c = GetParam();
  if (c.applyClick) run.Apply({c.applyClick});
  ASSERT_TRUE(run.Close(c.route));
  EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClosingTest,
    ::testing::Values(
        CloseCase{"ExitButtonMixedLineBreaks", CloseRoute::kExitButton,
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=3\nMAP_X=5\r\n; note\r", 0,
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=3\nMAP_X=5\r\n; note\r\r\n"},
        CloseCase{"EscapeLfOnly", CloseRoute::kEscape, kLfOnlyCfg, 0, kLfOnlyCfgRewritten},
        CloseCase{"CloseBoxNoFinalLineBreak", CloseRoute::kCloseBox,
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1", 0, "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"},
        CloseCase{"ExitButtonKeepsCommentsAndBlankLines", CloseRoute::kExitButton,
                  "; plix\r\n\r\n[SOUND_INFO]\r\n\r\n  ; tuned  \r\nSOUND_QUALITY = 1 \r\n", 0,
                  "; plix\r\n\r\n[SOUND_INFO]\r\n\r\n  ; tuned  \r\nSOUND_QUALITY = 1 \r\n"},
        CloseCase{"EmptyFileStaysEmpty", CloseRoute::kEscape, "", 0, ""},
        CloseCase{"EscapeAfterApply", CloseRoute::kEscape, kWindowedCfg, IDC_FULLSCREEN,
                  kWindowedToFullScreen},
        CloseCase{"CloseBoxAfterApply", CloseRoute::kCloseBox, kFullScreenCfg, IDC_WINDOWED,
                  kFullScreenToWindowed}),
    CaseName());

// Enter goes through the dialog's message loop to the focused control: at
// start and after a click on a radio button it neither closes nor applies.
TEST(EnterTest, DoesNothing) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kLfOnlyCfg));
  for (int click : {0, IDC_FULLSCREEN}) {
    SCOPED_TRACE(click ? "after a click on full screen" : "at start");
    if (click) run.Click(click);
    PostKey(run.tool.MainThreadId(), run.dialog, VK_RETURN);
    ASSERT_TRUE(WaitPostedHandled(run.dialog)) << "the dialog went away after Enter";
    EXPECT_TRUE(run.tool.Running());
    EXPECT_TRUE(::IsWindowVisible(run.dialog));
    EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
    EXPECT_TRUE(run.Enabled(IDC_APPLY));
    EXPECT_TRUE(SameBytes(kLfOnlyCfg, run.Cfg()));
  }
  // Full screen was clicked but never applied: the rewrite at close changes
  // only the line breaks.
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, run.Cfg()));
}

}  // namespace
