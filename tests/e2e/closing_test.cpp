// Closing: every way out ends the tool and writes the file (CR LF line
// breaks, otherwise the same bytes); Enter closes nothing and applies nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

struct CloseCase {
  const char* name;
  CloseRoute route;
  const char* cfg;
  int applyClick;  // a button clicked and applied before closing, or 0
  const char* expected;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ClosingTest : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingTest, EndsAndWrites) {
  const CloseCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", c.cfg));

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  if (c.applyClick) {
    Click(dialog, c.applyClick);
    Click(dialog, kApply);
  }
  ASSERT_TRUE(CloseTool(tool, dialog, c.route));
  EXPECT_TRUE(SameBytes(c.expected, folder.Read(L"plix.cfg")));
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
        CloseCase{"EscapeAfterApply", CloseRoute::kEscape, kWindowedCfg, 1003, kWindowedToFullScreen},
        CloseCase{"CloseBoxAfterApply", CloseRoute::kCloseBox, kFullScreenCfg, 1002,
                  kFullScreenToWindowed}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Enter goes through the dialog's message loop to the focused control: at
// start and after a click on a radio button it neither closes nor applies.
TEST(EnterTest, DoesNothing) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kLfOnlyCfg));
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));

  for (int click : {0, 1003}) {
    SCOPED_TRACE(click ? "after a click on 1003" : "at start");
    if (click) Click(dialog, click);
    PostKey(tool.MainThreadId(), dialog, VK_RETURN);
    ASSERT_TRUE(WaitPostedHandled(dialog)) << "the dialog went away after Enter";
    EXPECT_TRUE(tool.Running());
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
    EXPECT_TRUE(IsControlEnabled(dialog, kApply));
    EXPECT_TRUE(SameBytes(kLfOnlyCfg, folder.Read(L"plix.cfg")));
  }
  // 1003 was clicked but never applied: the rewrite at close changes only the
  // line breaks.
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, folder.Read(L"plix.cfg")));
}

}  // namespace
