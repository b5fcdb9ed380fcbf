// Apply: the clicked buttons reach the file, placed by the store's rules, and
// only when the dialog closes; apply works once.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

struct ApplyCase {
  const char* name;
  const char* cfg;
  std::vector<int> clicks;
  const char* expected;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTest, WritesTheChangesAtClose) {
  const ApplyCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", c.cfg));

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  for (int id : c.clicks) {
    Click(dialog, id);
    // An auto-radio group keeps only the clicked button checked.
    for (int other : RadioGroupOf(id))
      EXPECT_EQ(IsChecked(dialog, other), other == id) << "button " << other << " after a click on " << id;
  }
  Click(dialog, kApply);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusApplied));
  EXPECT_FALSE(IsControlEnabled(dialog, kApply));
  EXPECT_TRUE(SameBytes(c.cfg, folder.Read(L"plix.cfg"))) << "the file changed before the dialog closed";
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(c.expected, folder.Read(L"plix.cfg")));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

constexpr char kZeroCfg[] =
    "; plix settings\r\n"
    "[WINDOW_STATUS]\r\nwindow_mode = 0\r\nMAP_X=120\r\nMAP_Y=80\r\nDRAW_BLT_MODE=0\r\n\r\n"
    "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=0\r\nPACK_HEADER_CHECK=1\r\nPACK_DATA_CHECK=0\r\n"
    "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\nDIRECT_SOUND_USE=1\r\nSOUND_BUFFER=0\r\nSOUND_STREAM=1\r\n"
    "; scaling\r\n"
    "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=0\r\nRESOLVING_ZOOM_MODE=0\r\n"
    "RESOLVING_ZOOM_SURFACE=1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTest,
    ::testing::Values(
        ApplyCase{"FullScreenToWindowed", kFullScreenCfg, {1002}, kFullScreenToWindowed},
        ApplyCase{"NoChangeWritesNothing", kFullScreenCfg, {}, kFullScreenCfg},
        ApplyCase{"UnchangedOddValuesStay",
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\n[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n",
                  {1003, 1005},
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\n[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n"},
        ApplyCase{"ZoomChoiceReplacesOddValue",
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n", {1017, 1018},
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=2\r\n"},
        ApplyCase{"NewKeyGoesUnderItsHeader",
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n", {1012},
                  "[SOUND_INFO]\r\nSOUND_STREAM=0\r\nSOUND_QUALITY=1\r\n"},
        ApplyCase{"NewSectionGoesAtTheEnd",
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n", {1007},
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"},
        ApplyCase{"EmptyFileGainsSectionsInRowOrder", "", {1003, 1007, 1014},
                  "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\n"},
        ApplyCase{"NewKeysOfOneSectionNewestFirst", "", {1009, 1011, 1012},
                  "[SOUND_INFO]\r\nSOUND_STREAM=0\r\nSOUND_BUFFER=1\r\nDIRECT_SOUND_USE=0\r\n"},
        ApplyCase{"EveryRowChangedInPlace", kZeroCfg,
                  {1003, 1005, 1007, 1009, 1011, 1012, 1014, 1017, 1015, 1019, 1020, 1022},
                  "; plix settings\r\n"
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nMAP_X=0\r\nMAP_Y=0\r\nDRAW_BLT_MODE=1\r\n\r\n"
                  "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=1\r\nPACK_HEADER_CHECK=0\r\nPACK_DATA_CHECK=1\r\n"
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\nDIRECT_SOUND_USE=0\r\nSOUND_BUFFER=1\r\nSOUND_STREAM=0\r\n"
                  "; scaling\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\nRESOLVING_ZOOM_MODE=1\r\n"
                  "RESOLVING_ZOOM_SURFACE=0\r\n"},
        ApplyCase{"ClickedBackIsNoChange", kZeroCfg, {1003, 1002, 1014, 1014}, kZeroCfg}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace
