// Apply: the clicked buttons reach the file, placed by the store's rules, and
// only when the dialog closes; apply works once.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

// cfg is the file's content before the clicks, expected its exact bytes after the close. The
// clicks are made in order, so of two buttons in one radio group the later one counts.
struct ApplyCase : CaseRow {
  const char* cfg;
  std::vector<int> clicks;
  const char* expected;
};

using ApplyTest = OpenedRunTest<ApplyCase>;

TEST_P(ApplyTest, WritesTheChangesAtClose) {
  const ApplyCase& c = GetParam();
  for (int id : c.clicks) {
    run.Click(id);
    // An auto-radio group keeps only the clicked button checked.
    for (int other : RadioGroupOf(id))
      EXPECT_EQ(run.Checked(other), other == id) << "button " << other << " after a click on " << id;
  }
  run.Apply();
  EXPECT_EQ(run.Status(), Narrow(kStatusApplied));
  EXPECT_FALSE(run.Enabled(IDC_APPLY));
  // This has to be compared before Close, which is what writes the file; afterwards an early write
  // could not be told from a proper one.
  EXPECT_TRUE(SameBytes(c.cfg, run.Cfg())) << "the file changed before the dialog closed";
  // A failed close ends the test here, since the file has its final content only once the tool has
  // closed.
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
  // The folder must hold plix.cfg alone, so a helper file left behind by the save fails the test.
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

// Each value here differs from the one EveryRowChangedInPlace expects, so a row that is not
// written shows up. The comments, the blank line and the odd spelling "window_mode = 0" show what
// a save keeps: ClickedBackIsNoChange expects them byte for byte, while a changed row is rewritten
// as WINDOW_MODE=3.
constexpr char kZeroCfg[] =
    "; plix settings\r\n"
    "[WINDOW_STATUS]\r\nwindow_mode = 0\r\nMAP_X=120\r\nMAP_Y=80\r\nDRAW_BLT_MODE=0\r\n\r\n"
    "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=0\r\nPACK_HEADER_CHECK=1\r\nPACK_DATA_CHECK=0\r\n"
    "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\nDIRECT_SOUND_USE=1\r\nSOUND_BUFFER=0\r\nSOUND_STREAM=1\r\n"
    "; scaling\r\n"
    "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=0\r\nRESOLVING_ZOOM_MODE=0\r\n"
    "RESOLVING_ZOOM_SURFACE=1\r\n";

// A new key goes directly under its section's header, so keys written one after another end up in
// reverse: WINDOW_MODE, MAP_X, MAP_Y are read back as MAP_Y, MAP_X, WINDOW_MODE. A change of
// window mode also sets both MAP values to 0, which is why rows that click only a mode button
// expect them. An odd value such as WINDOW_MODE=-1 stays when the clicks leave the choice as it
// was loaded, but gives way to a real change: ZOOM_MODE 5 becomes 2. The second click on
// IDC_KEEP_RESOLUTION undoes the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTest,
    ::testing::Values(
        ApplyCase{"FullScreenToWindowed", kFullScreenCfg, {IDC_WINDOWED}, kFullScreenToWindowed},
        ApplyCase{"NoChangeWritesNothing", kFullScreenCfg, {}, kFullScreenCfg},
        ApplyCase{"UnchangedOddValuesStay",
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\n[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n",
                  {IDC_FULLSCREEN, IDC_POS_KEEP},
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=-1\r\n[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=7\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n"},
        ApplyCase{"ZoomChoiceReplacesOddValue",
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n",
                  {IDC_ZOOM_LINEAR, IDC_ZOOM_NEAREST},
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=2\r\n"},
        ApplyCase{"NewKeyGoesUnderItsHeader",
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n", {IDC_STREAM_OFF},
                  "[SOUND_INFO]\r\nSOUND_STREAM=0\r\nSOUND_QUALITY=1\r\n"},
        ApplyCase{"NewSectionGoesAtTheEnd",
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n", {IDC_QUALITY_HIGH},
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"},
        ApplyCase{"EmptyFileGainsSectionsInRowOrder", "",
                  {IDC_FULLSCREEN, IDC_QUALITY_HIGH, IDC_KEEP_RESOLUTION},
                  "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\n"},
        ApplyCase{"NewKeysOfOneSectionNewestFirst", "",
                  {IDC_DSOUND_OFF, IDC_BUFFER_DOUBLE, IDC_STREAM_OFF},
                  "[SOUND_INFO]\r\nSOUND_STREAM=0\r\nSOUND_BUFFER=1\r\nDIRECT_SOUND_USE=0\r\n"},
        ApplyCase{"EveryRowChangedInPlace", kZeroCfg,
                  {IDC_FULLSCREEN, IDC_POS_KEEP, IDC_QUALITY_HIGH, IDC_DSOUND_OFF, IDC_BUFFER_DOUBLE,
                   IDC_STREAM_OFF, IDC_KEEP_RESOLUTION, IDC_ZOOM_LINEAR, IDC_ZOOM_SURFACE,
                   IDC_PACK_HEADER_CHECK, IDC_PACK_DATA_CHECK, IDC_DIRECTDRAW},
                  "; plix settings\r\n"
                  "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nMAP_X=0\r\nMAP_Y=0\r\nDRAW_BLT_MODE=1\r\n\r\n"
                  "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=1\r\nPACK_HEADER_CHECK=0\r\nPACK_DATA_CHECK=1\r\n"
                  "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\nDIRECT_SOUND_USE=0\r\nSOUND_BUFFER=1\r\nSOUND_STREAM=0\r\n"
                  "; scaling\r\n"
                  "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\nRESOLVING_ZOOM_MODE=1\r\n"
                  "RESOLVING_ZOOM_SURFACE=0\r\n"},
        ApplyCase{"ClickedBackIsNoChange", kZeroCfg,
                  {IDC_FULLSCREEN, IDC_WINDOWED, IDC_KEEP_RESOLUTION, IDC_KEEP_RESOLUTION}, kZeroCfg}),
    CaseName());

}  // namespace
