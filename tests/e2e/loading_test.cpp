// What the dialog shows for a loaded file: each row of the settings table,
// the folding of odd numbers, and the values of missing keys.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

struct LoadCase {
  const char* name;
  const char* cfg;
  std::vector<int> checked;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadingTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadingTest, ShowsTheFile) {
  const LoadCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", c.cfg));

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
  EXPECT_TRUE(IsControlEnabled(dialog, kApply));
  EXPECT_EQ(CheckedButtons(dialog), c.checked);
  ASSERT_TRUE(CloseTool(tool, dialog, CloseRoute::kEscape));
  // Every text here ends in CR LF, so the rewrite at close keeps its bytes.
  EXPECT_TRUE(SameBytes(c.cfg, folder.Read(L"plix.cfg")));
}

// The missing-key buttons: 1002 1004 1006 1008 1010 1013 1015 1016 1019.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingTest,
    ::testing::Values(
        LoadCase{"EmptyFileGivesMissingKeyValues", "",
                 {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}},
        LoadCase{"EveryRowZero",
                 "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\nDRAW_BLT_MODE=0\r\n"
                 "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=0\r\nPACK_HEADER_CHECK=0\r\nPACK_DATA_CHECK=0\r\n"
                 "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\nDIRECT_SOUND_USE=0\r\nSOUND_BUFFER=0\r\nSOUND_STREAM=0\r\n"
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=0\r\nRESOLVING_ZOOM_MODE=0\r\n"
                 "RESOLVING_ZOOM_SURFACE=0\r\n",
                 {1002, 1004, 1006, 1009, 1010, 1012, 1016}},
        LoadCase{"EveryRowSet",
                 "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nDRAW_BLT_MODE=1\r\n"
                 "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=1\r\nPACK_HEADER_CHECK=1\r\nPACK_DATA_CHECK=1\r\n"
                 "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\nDIRECT_SOUND_USE=1\r\nSOUND_BUFFER=1\r\nSOUND_STREAM=1\r\n"
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\nRESOLVING_ZOOM_MODE=1\r\n"
                 "RESOLVING_ZOOM_SURFACE=1\r\n",
                 {1003, 1005, 1007, 1008, 1011, 1013, 1014, 1015, 1017, 1019, 1020, 1022}},
        LoadCase{"ZoomWithoutInterpolation",
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=2\r\n",
                 {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1018, 1019}},
        LoadCase{"OutOfRangeValuesFold",
                 "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\nDRAW_BLT_MODE=4\r\n"
                 "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\nPACK_HEADER_CHECK= 0\r\nPACK_DATA_CHECK=12\r\n"
                 "[SOUND_INFO]\r\nSOUND_QUALITY=0x10\r\nDIRECT_SOUND_USE=-5\r\nSOUND_BUFFER=2\r\nSOUND_STREAM=9\r\n"
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=-2\r\nRESOLVING_ZOOM_MODE=5\r\n"
                 "RESOLVING_ZOOM_SURFACE=0x0\r\n",
                 {1003, 1005, 1007, 1008, 1011, 1013, 1014, 1016, 1020, 1022}},
        LoadCase{"NegativeZoomModeIsHardware",
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=-1\r\n",
                 {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}},
        LoadCase{"NamesIgnoreCaseAndBlanks",
                 "[ window_status ]\r\nWindow_Mode = 1\r\n[Sound_Info]\r\n sound_quality =1\r\n",
                 {1003, 1004, 1007, 1008, 1010, 1013, 1015, 1016, 1019}},
        LoadCase{"EmptyValuesGiveMissingKeyValues",
                 "[SOUND_INFO]\r\nDIRECT_SOUND_USE=\r\nSOUND_STREAM=\r\n[SYSTEM_INFO]\r\nPACK_HEADER_CHECK=\r\n",
                 {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}},
        LoadCase{"FirstOfDuplicatesAndNoKeyBeforeAHeader",
                 "WINDOW_MODE=1\r\n; comment\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\nWINDOW_MODE=1\r\n"
                 "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n[WINDOW_STATUS]\r\nDRAW_BLT_MODE=1\r\n",
                 {1002, 1004, 1007, 1008, 1010, 1013, 1015, 1016, 1019, 1022}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

}  // namespace
