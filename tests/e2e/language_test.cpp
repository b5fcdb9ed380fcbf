// The dialog in each language (languages.h), against the exe's resources in
// that language: its texts, template 102's structure, texts that fit their
// controls in their own fonts, no overlaps, the tooltips, the status texts
// and messages, and one run that writes the file. Each language needs its own Wine session (LANG of that language);
// the build registers one ctest entry per language.
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/template_checks.h"
#include "tests/e2e/text_fit.h"
#include "tests/e2e/tool_run.h"

namespace {

// Settings away from the missing-key values, so pictures show checked boxes.
constexpr char kShowcaseCfg[] =
    "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nDRAW_BLT_MODE=1\r\n"
    "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"
    "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\nRESOLVING_ZOOM_MODE=1\r\n";

std::string Describe(const FitRecord& r) {
  return "id " + std::to_string(r.id) + " \"" + Narrow(r.text) + "\"";
}

std::wstring Wide(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

bool Intersect(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// The tool adds its tooltips only after the dialog's first paint: asks until
// they are there, or the wait is over (the report then shows none).
bool QueryTextFitWithTips(HWND dialog, FitReport* report) {
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  while (QueryTextFit(dialog, report)) {
    if (report->tooltipWindows > 0 || ::GetTickCount64() >= end) return true;
    ::Sleep(50);
  }
  return false;
}

bool IsGroupBox(const FitRecord& r) { return r.id == -1 && (r.style & BS_TYPEMASK) == BS_GROUPBOX; }

class LanguageTest : public ToolRunTestWithParam<LanguageRow> {
 protected:
  void SetUp() override {
    const LanguageRow& row = GetParam();
    ASSERT_TRUE(SessionShows(row));
  }
};

// Ids, kinds, group and tab flags and tab order as template 102; texts and
// font as the exe's resources in the language give them.
TEST_P(LanguageTest, TextsOnTemplate102sStructure) {
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(run.Open(""));
  const HWND dialog = run.dialog;
  EXPECT_EQ(run.Caption(), Narrow(row.caption));

  const auto& table = TemplateControls();
  ASSERT_EQ(row.controls.size(), table.size()) << "the language table lacks controls";
  std::size_t index = 0;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, table.size()) << "more controls than template 102 has";
    const TemplateControl& japanese = table[index];
    SCOPED_TRACE("control " + std::to_string(index) + ", id " + std::to_string(japanese.id));
    ExpectLikeTemplate(dialog, control, japanese);
    const std::wstring& expected = japanese.id == IDC_STATUS ? row.statusLoaded : row.controls[index];
    EXPECT_EQ(Narrow(WindowText(control)), Narrow(expected));
  }
  EXPECT_EQ(index, table.size()) << "fewer controls than template 102";

  EXPECT_EQ(TabOrder(dialog), MissingKeyTabOrder());

  FitReport report;
  ASSERT_TRUE(QueryTextFit(dialog, &report)) << "the text probe got no answer";
  EXPECT_EQ(Narrow(report.fontFace), Narrow(row.font));
}

// Measured inside the tool, in each control's own font. Also saves the
// language's picture, e2e-dialog-<name>.bmp.
TEST_P(LanguageTest, TextsFitAndNothingOverlaps) {
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(run.Open(kShowcaseCfg));
  const HWND dialog = run.dialog;
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitPostedHandled(dialog));
  const std::wstring picture = ArtifactDir() + L"\\e2e-dialog-" + Wide(row.name) + L".bmp";
  EXPECT_TRUE(SaveWindowPicture(dialog, picture)) << Narrow(picture);

  FitReport report;
  ASSERT_TRUE(QueryTextFit(dialog, &report)) << "the text probe got no answer";
  ASSERT_EQ(report.controlCount, static_cast<int>(TemplateControls().size()));
  RECT client = {};
  ::GetClientRect(dialog, &client);
  for (int i = 0; i < report.controlCount; ++i) {
    const FitRecord& a = report.controls[i];
    EXPECT_EQ(FitProblem(a, row.fitSlack), "") << Describe(a);
    EXPECT_EQ(a.missingGlyphs, 0) << Describe(a) << ": its font lacks glyphs";
    EXPECT_TRUE(Inside(client, a.rect)) << Describe(a) << " reaches out of the dialog";
    for (int j = i + 1; j < report.controlCount; ++j) {
      const FitRecord& b = report.controls[j];
      if (!Intersect(a.rect, b.rect)) continue;
      // A group box holds whole controls; anything else touching is an overlap.
      const bool held = (IsGroupBox(a) && Inside(a.rect, b.rect)) || (IsGroupBox(b) && Inside(b.rect, a.rect));
      EXPECT_TRUE(held) << Describe(a) << " overlaps " << Describe(b);
    }
  }
  RECT window = {};
  ::GetWindowRect(dialog, &window);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_LE(window.bottom - window.top, monitor.rcWork.bottom - monitor.rcWork.top) << "taller than the screen";
  EXPECT_LE(window.right - window.left, monitor.rcWork.right - monitor.rcWork.left) << "wider than the screen";
}

// Every setting button and both push buttons, and nothing else, carry their
// text; hovering over a button shows it.
TEST_P(LanguageTest, TooltipsOnEveryButton) {
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(run.Open(kWindowedCfg));
  const HWND dialog = run.dialog;
  FitReport report;
  ASSERT_TRUE(QueryTextFitWithTips(dialog, &report)) << "the text probe got no answer";
  EXPECT_EQ(report.tooltipWindows, 1);
  std::map<int, std::string> shown;
  for (int i = 0; i < report.tipCount; ++i) {
    const TipRecord& tip = report.tips[i];
    EXPECT_EQ(tip.flags & (TTF_IDISHWND | TTF_SUBCLASS), UINT(TTF_IDISHWND | TTF_SUBCLASS)) << tip.controlId;
    EXPECT_TRUE(shown.emplace(tip.controlId, Narrow(tip.text)).second) << "two tools on " << tip.controlId;
  }
  std::map<int, std::string> expected;
  for (const auto& [id, text] : row.tips) expected[id] = Narrow(text);
  EXPECT_EQ(shown, expected);

  // The pointer resting on "keep position".
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT button = {};
  ::GetWindowRect(::GetDlgItem(dialog, IDC_POS_KEEP), &button);
  const POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  std::string current;
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  ::SetCursorPos(centre.x, centre.y);
  ::PostMessageW(::GetDlgItem(dialog, IDC_POS_KEEP), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
  while (current.empty() && ::GetTickCount64() < end) {
    ::Sleep(200);
    if (QueryTextFit(dialog, &report)) current = Narrow(report.shownTip);
  }
  EXPECT_EQ(current, expected[IDC_POS_KEEP]) << "no tooltip shown over the button";
}

// The status texts and the save-failed message in the language.
TEST_P(LanguageTest, StatusTextsAndMessages) {
  const LanguageRow& row = GetParam();
  {
    ToolRun missing;
    ASSERT_TRUE(missing.Open(nullptr));
    EXPECT_EQ(missing.Status(), Narrow(row.statusMissing));
    ASSERT_TRUE(missing.Close());
  }
  {
    ToolRun unreadable;
    ASSERT_TRUE(unreadable.folder.Ok() && unreadable.WriteCfg(kWindowedCfg));
    Exclusive held(unreadable.CfgPath());
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    const bool opened = unreadable.Open(nullptr);
    if (opened) {
      EXPECT_EQ(unreadable.Status(), Narrow(row.statusUnreadable));
    }
    held.Release();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(unreadable.Close());
  }
  ASSERT_TRUE(run.Open(kWindowedCfg));
  run.Apply({IDC_FULLSCREEN});
  EXPECT_EQ(run.Status(), Narrow(row.statusApplied));
  const std::wstring cfg = run.CfgPath();
  ASSERT_TRUE(::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY));
  Close(run.dialog, run.tool.MainThreadId(), CloseRoute::kExitButton);
  HWND box = run.tool.WaitOtherDialog(run.dialog);
  ASSERT_NE(box, nullptr) << "no message box after the failed write";
  wchar_t title[256] = {};
  ::GetWindowTextW(box, title, 256);
  EXPECT_EQ(Narrow(title), Narrow(row.saveFailedTitle));
  std::wstring text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const std::wstring part = WindowText(child);
    if (part.find(L"plix.cfg") != std::wstring::npos) text = part;
  }
  EXPECT_EQ(Narrow(text.substr(0, text.find(L'\n'))), Narrow(row.saveFailed)) << Narrow(text);
  Click(box, IDOK);
  EXPECT_TRUE(run.tool.WaitExit());
  ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(kWindowedCfg, run.Cfg()));
}

// The language changes no byte the store reads or writes.
TEST_P(LanguageTest, LoadApplyCloseWritesTheSameBytes) {
  constexpr char kBefore[] =
      "; plix settings\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\nMAP_X=120\r\n"
      "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=5\r\n";
  constexpr char kAfter[] =
      "; plix settings\r\n[WINDOW_STATUS]\r\nDRAW_BLT_MODE=1\r\nMAP_Y=0\r\nWINDOW_MODE=3\r\nMAP_X=0\r\n"
      "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n[RESOLVING_POWER_INFO]\r\nRESOLVING_ZOOM_MODE=2\r\n";
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(run.Open(kBefore));
  EXPECT_EQ(run.Checked(), MissingKeyButtons());
  run.Apply({IDC_FULLSCREEN, IDC_QUALITY_HIGH, IDC_ZOOM_NEAREST, IDC_DIRECTDRAW});
  EXPECT_EQ(run.Status(), Narrow(row.statusApplied));
  EXPECT_TRUE(SameBytes(kBefore, run.Cfg()));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kAfter, run.Cfg()));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::ValuesIn(Languages()), CaseName());

}  // namespace
