// Large and odd files through the real exe: each loads, applies and flushes
// with nothing changed but the edited lines (and CR LF line ends).
#include <windows.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct OddFile {
  std::string cfg;
  std::vector<int> mustBeChecked;
  std::vector<int> clicks;
  std::string expected;
};

struct OddCase : CaseRow {
  std::function<OddFile()> make;
};

// 100,000 lines, about 10 MB: the window mode at the top, the sound quality
// at the very end, key lines and comments between.
OddFile TenMegabytes() {
  std::string filler;
  char line[160];
  for (int i = 0; i < 99996; ++i) {
    if (i % 1000 == 0)
      std::snprintf(line, sizeof line, "FILLER_KEY_%06d=%d\r\n", i, i);
    else
      std::snprintf(line, sizeof line, "; filler %06d %s\r\n", i,
                    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789ab");
    filler += line;
  }
  return {"[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n" + filler + "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n",
          {IDC_WINDOWED, IDC_QUALITY_HIGH},
          {IDC_FULLSCREEN, IDC_QUALITY_STANDARD},
          "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n" + filler +
              "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n"};
}

// A 1 MB value line between the keys the dialog reads and writes.
OddFile MegabyteLine() {
  const std::string big = "PADDING=" + std::string(1 << 20, 'x') + "\r\n";
  return {"[SOUND_INFO]\r\n" + big + "SOUND_QUALITY=1\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n",
          {IDC_WINDOWED, IDC_QUALITY_HIGH},
          {IDC_FULLSCREEN, IDC_QUALITY_STANDARD},
          "[SOUND_INFO]\r\n" + big + "SOUND_QUALITY=0\r\n[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"};
}

// The whole file one 1 MB line without a line break.
OddFile MegabyteSingleLine() {
  const std::string big = "; " + std::string(1 << 20, 'y');
  return {big, {IDC_WINDOWED}, {IDC_FULLSCREEN},
          big + "\r\n[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"};
}

// A CR or LF alone stays inside its line: the quality line runs on into the
// buffer key, so that key is missing (the basic buffer size).
OddFile LoneCrAndLf() {
  const std::string head =
      "[SOUND_INFO]\r\n; lone\rcr\r\n; lone\nlf\r\nSOUND_QUALITY=1\nSOUND_BUFFER=1\r\n\r\r\n\n\r\n";
  return {head + "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n",
          {IDC_WINDOWED, IDC_QUALITY_HIGH, IDC_BUFFER_BASIC},
          {IDC_FULLSCREEN},
          head + "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"};
}

// The last byte is a Shift-JIS lead byte, on a header line: its name is not
// SOUND_INFO, so the sound section is added after it.
OddFile LeadByteLast() {
  const std::string body = "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n; \x83\x65\x83\x58\x83\x67\r\n[SOUND_INFO\x83";
  return {body, {IDC_FULLSCREEN, IDC_QUALITY_STANDARD}, {IDC_QUALITY_HIGH},
          body + "\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"};
}

OddFile NoFinalLineBreak() {
  return {"[WINDOW_STATUS]\r\nWINDOW_MODE=0", {IDC_WINDOWED}, {IDC_FULLSCREEN},
          "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"};
}

// A UTF-8 byte order mark is kept as bytes. The line it starts is no header
// (its first byte is not '['), so WINDOW_MODE=1 below it sits outside any
// section, and the window mode is written into a new section at the end.
OddFile Utf8Bom() {
  const std::string body = "\xEF\xBB\xBF[WINDOW_STATUS]\r\nWINDOW_MODE=1\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n";
  return {body, {IDC_WINDOWED, IDC_QUALITY_HIGH}, {IDC_FULLSCREEN, IDC_QUALITY_STANDARD},
          "\xEF\xBB\xBF[WINDOW_STATUS]\r\nWINDOW_MODE=1\r\n[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n"
          "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"};
}

using OddFileTest = ToolRunTestWithParam<OddCase>;

TEST_P(OddFileTest, LoadsAppliesAndFlushes) {
  const OddFile file = GetParam().make();
  ASSERT_TRUE(run.Open(file.cfg));
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  for (int id : file.mustBeChecked) EXPECT_TRUE(run.Checked(id)) << "button " << id;
  run.Apply(file.clicks);
  EXPECT_EQ(run.Status(), Narrow(kStatusApplied));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(file.expected, run.Cfg()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFileTest,
    ::testing::Values(OddCase{"TenMegabytes100kLines", TenMegabytes},
                      OddCase{"MegabyteLine", MegabyteLine},
                      OddCase{"MegabyteSingleLine", MegabyteSingleLine},
                      OddCase{"LoneCrAndLf", LoneCrAndLf},
                      OddCase{"SjisLeadByteLast", LeadByteLast},
                      OddCase{"NoFinalLineBreak", NoFinalLineBreak},
                      OddCase{"Utf8BomBeforeFirstHeader", Utf8Bom}),
    CaseName());

}  // namespace
