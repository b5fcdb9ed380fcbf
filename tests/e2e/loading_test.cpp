// What the dialog shows for a loaded file: each row of the settings table,
// the folding of odd numbers, and the values of missing keys.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct LoadCase : CaseRow {
  std::string cfg;
  std::vector<int> checked;
};

using LoadingTest = OpenedRunTest<LoadCase>;

TEST_P(LoadingTest, ShowsTheFile) {
  const LoadCase& c = GetParam();
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  EXPECT_TRUE(run.Enabled(IDC_APPLY));
  EXPECT_EQ(run.Checked(), c.checked);
  ASSERT_TRUE(run.Close(CloseRoute::kEscape));
  // Every text here ends in CR LF, so the rewrite at close keeps its bytes.
  EXPECT_TRUE(SameBytes(c.cfg, run.Cfg()));
}

// A file with every key the dialog reads, each holding what its button for
// value stores (full screen stores 3), its sections in the order the
// catalogue first names them.
std::string EveryRowAt(int value) {
  std::vector<std::pair<std::string, std::string>> sections;  // name, its lines
  for (const SettingRow& row : SettingCatalogue()) {
    int stored = value;
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == value) stored = row.buttons[i].stored;
    auto at = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == row.section; });
    if (at == sections.end()) at = sections.insert(sections.end(), {row.section, ""});
    at->second += std::string(row.key) + "=" + std::to_string(stored) + "\r\n";
  }
  std::string text;
  for (const auto& [name, lines] : sections) text += "[" + name + "]\r\n" + lines;
  return text;
}

// The buttons that show value in every row, in id order (a box for 1).
std::vector<int> ButtonsFor(int value) {
  std::vector<int> ids;
  for (const SettingRow& row : SettingCatalogue())
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == value) ids.push_back(row.buttons[i].id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The missing-key buttons with the ones a case changes, in id order.
std::vector<int> MissingKeyButtonsBut(std::vector<int> off, const std::vector<int>& on) {
  std::vector<int> ids;
  for (int id : MissingKeyButtons())
    if (std::find(off.begin(), off.end(), id) == off.end()) ids.push_back(id);
  ids.insert(ids.end(), on.begin(), on.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// on, with the missing-key buttons of every row whose key cfg lacks, in id
// order.
std::vector<int> OnWithRowsNotIn(const std::string& cfg, std::vector<int> on) {
  for (const SettingRow& row : SettingCatalogue()) {
    if (cfg.find("\n" + std::string(row.key) + "=") != std::string::npos) continue;
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == row.missingValue) on.push_back(row.buttons[i].id);
  }
  std::sort(on.begin(), on.end());
  return on;
}

const std::string kOutOfRangeCfg =
    "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\nDRAW_BLT_MODE=4\r\n"
    "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\nPACK_HEADER_CHECK= 0\r\nPACK_DATA_CHECK=12\r\n"
    "[SOUND_INFO]\r\nSOUND_QUALITY=0x10\r\nDIRECT_SOUND_USE=-5\r\nSOUND_BUFFER=2\r\nSOUND_STREAM=9\r\n"
    "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=-2\r\nRESOLVING_ZOOM_MODE=5\r\n"
    "RESOLVING_ZOOM_SURFACE=0x0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingTest,
    ::testing::Values(
        LoadCase{"EmptyFileGivesMissingKeyValues", "",
                 MissingKeyButtons()},
        LoadCase{"EveryRowZero", EveryRowAt(0), ButtonsFor(0)},
        LoadCase{"EveryRowSet", EveryRowAt(1), ButtonsFor(1)},
        LoadCase{"ZoomWithoutInterpolation",
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=2\r\n",
                 MissingKeyButtonsBut({IDC_ZOOM_HARDWARE}, {IDC_ZOOM_NEAREST})},
        LoadCase{"OutOfRangeValuesFold", kOutOfRangeCfg,
                 OnWithRowsNotIn(kOutOfRangeCfg,
                                 {IDC_FULLSCREEN, IDC_POS_KEEP, IDC_QUALITY_HIGH, IDC_DSOUND_USE, IDC_BUFFER_DOUBLE,
                                  IDC_STREAM_ON, IDC_KEEP_RESOLUTION, IDC_ZOOM_HARDWARE, IDC_PACK_DATA_CHECK,
                                  IDC_DIRECTDRAW})},
        LoadCase{"NegativeZoomModeIsHardware",
                 "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=-1\r\n", MissingKeyButtons()},
        LoadCase{"NamesIgnoreCaseAndBlanks",
                 "[ window_status ]\r\nWindow_Mode = 1\r\n[Sound_Info]\r\n sound_quality =1\r\n",
                 MissingKeyButtonsBut({IDC_WINDOWED, IDC_QUALITY_STANDARD},
                                      {IDC_FULLSCREEN, IDC_QUALITY_HIGH})},
        LoadCase{"EmptyValuesGiveMissingKeyValues",
                 "[SOUND_INFO]\r\nDIRECT_SOUND_USE=\r\nSOUND_STREAM=\r\n[SYSTEM_INFO]\r\nPACK_HEADER_CHECK=\r\n",
                 MissingKeyButtons()},
        LoadCase{"FirstOfDuplicatesAndNoKeyBeforeAHeader",
                 "WINDOW_MODE=1\r\n; comment\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\nWINDOW_MODE=1\r\n"
                 "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n[WINDOW_STATUS]\r\nDRAW_BLT_MODE=1\r\n",
                 MissingKeyButtonsBut({IDC_QUALITY_STANDARD}, {IDC_QUALITY_HIGH, IDC_DIRECTDRAW})}),
    CaseName());

}  // namespace
