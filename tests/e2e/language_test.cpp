// The dialog in each language (languages.h): its texts, template 102's
// structure, texts that fit their controls in their own fonts, no overlaps,
// the tooltips, the status texts and messages, and one run that writes the
// file. Each language needs its own Wine session (LANG of that language);
// the build registers one ctest entry per language.
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/text_fit.h"
#include "tests/e2e/tool_process.h"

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

class LanguageTest : public ::testing::TestWithParam<LanguageRow> {
 protected:
  void SetUp() override {
    const LanguageRow& row = GetParam();
    ASSERT_EQ(::GetUserDefaultUILanguage(), row.uiLanguage)
        << "this case needs a Wine session in " << row.locale << " (PLIX_WINE_LANG=" << row.locale
        << "); the build registers one per language";
  }
  ::testing::AssertionResult Open(const char* cfg) {
    if (!folder.Ok()) return ::testing::AssertionFailure() << "no game folder";
    if (cfg && !folder.Write(L"plix.cfg", cfg)) return ::testing::AssertionFailure() << "cannot write plix.cfg";
    return OpenTool(tool, ToolExePath(), folder.Path(), &dialog);
  }
  void TearDown() override {
    if (dialog && tool.Running()) {
      EXPECT_TRUE(CloseTool(tool, dialog));
    }
  }
  GameFolder folder;
  ToolProcess tool;
  HWND dialog = nullptr;
};

// Ids, kinds, group and tab flags and tab order as template 102; texts and
// font as the language's row gives them.
TEST_P(LanguageTest, TextsOnTemplate102sStructure) {
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(Open(""));
  wchar_t caption[256] = {};
  ::GetWindowTextW(dialog, caption, 256);
  EXPECT_EQ(Narrow(caption), Narrow(row.caption));

  const auto& table = TemplateControls();
  ASSERT_EQ(row.controls.size(), table.size()) << "the language table lacks controls";
  std::size_t index = 0;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, table.size()) << "more controls than template 102 has";
    const TemplateControl& japanese = table[index];
    SCOPED_TRACE("control " + std::to_string(index) + ", id " + std::to_string(japanese.id));
    EXPECT_EQ(::GetDlgCtrlID(control) & 0xFFFF, japanese.id & 0xFFFF);
    wchar_t cls[64] = {};
    ::GetClassNameW(control, cls, 64);
    EXPECT_STRCASEEQ(Narrow(cls).c_str(), japanese.kind == kStatic ? "Static" : "Button");
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
    const DWORD low = style & 0xFFFF;
    switch (japanese.kind) {
      case kPush: EXPECT_TRUE(low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) << std::hex << style; break;
      case kGroupBox: EXPECT_EQ(low, DWORD(BS_GROUPBOX)) << std::hex << style; break;
      case kRadio: EXPECT_EQ(low, DWORD(BS_AUTORADIOBUTTON)) << std::hex << style; break;
      case kCheck: EXPECT_EQ(low, DWORD(BS_AUTOCHECKBOX)) << std::hex << style; break;
      case kStatic: EXPECT_EQ(low, DWORD(SS_LEFT)) << std::hex << style; break;
    }
    DWORD flags = japanese.flags;
    if (japanese.kind == kRadio)
      flags = (flags & ~WS_TABSTOP) | (IsChecked(dialog, japanese.id) ? WS_TABSTOP : 0);
    EXPECT_EQ(style & 0xFFFF0000, WS_CHILD | WS_VISIBLE | flags) << std::hex << "style " << style;
    const wchar_t* expected = japanese.id == kStatus ? row.statusLoaded : row.controls[index];
    EXPECT_EQ(Narrow(WindowText(control)), Narrow(expected));
  }
  EXPECT_EQ(index, table.size()) << "fewer controls than template 102";

  std::vector<int> order;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  for (HWND at = first; at && order.size() < 40;) {
    order.push_back(::GetDlgCtrlID(at));
    at = ::GetNextDlgTabItem(dialog, at, FALSE);
    if (at == first) break;
  }
  EXPECT_EQ(order, (std::vector<int>{1000, 1001, 1002, 1004, 1006, 1008, 1010, 1013, 1014, 1015,
                                     1016, 1019, 1020, 1022}));

  FitReport report;
  ASSERT_TRUE(QueryTextFit(dialog, &report)) << "the text probe got no answer";
  EXPECT_EQ(Narrow(report.fontFace), Narrow(row.font));
}

// Measured inside the tool, in each control's own font. Also saves the
// language's picture, e2e-dialog-<name>.bmp.
TEST_P(LanguageTest, TextsFitAndNothingOverlaps) {
  const LanguageRow& row = GetParam();
  ASSERT_TRUE(Open(kShowcaseCfg));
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
  ASSERT_TRUE(Open(kWindowedCfg));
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
  std::vector<int> ids;
  for (const auto& entry : expected) ids.push_back(entry.first);
  std::vector<int> wanted = SettingButtons();
  wanted.insert(wanted.begin(), {kApply, kExit});
  EXPECT_EQ(ids, wanted) << "the table must cover the push buttons and every setting button";

  // The pointer resting on "keep position" (1005).
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT button = {};
  ::GetWindowRect(::GetDlgItem(dialog, 1005), &button);
  const POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  std::string current;
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  ::SetCursorPos(centre.x, centre.y);
  ::PostMessageW(::GetDlgItem(dialog, 1005), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
  while (current.empty() && ::GetTickCount64() < end) {
    ::Sleep(200);
    if (QueryTextFit(dialog, &report)) current = Narrow(report.shownTip);
  }
  EXPECT_EQ(current, expected[1005]) << "no tooltip shown over the button";
}

// The status texts and the save-failed message in the language.
TEST_P(LanguageTest, StatusTextsAndMessages) {
  const LanguageRow& row = GetParam();
  {
    ToolProcess missing;
    HWND shown;
    GameFolder empty;
    ASSERT_TRUE(empty.Ok());
    ASSERT_TRUE(OpenTool(missing, ToolExePath(), empty.Path(), &shown));
    EXPECT_EQ(Narrow(ControlText(shown, kStatus)), Narrow(row.statusMissing));
    ASSERT_TRUE(CloseTool(missing, shown));
  }
  {
    GameFolder locked;
    ASSERT_TRUE(locked.Ok() && locked.Write(L"plix.cfg", kWindowedCfg));
    Exclusive held(locked.FilePath(L"plix.cfg"));
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    ToolProcess unreadable;
    HWND shown;
    const bool opened = OpenTool(unreadable, ToolExePath(), locked.Path(), &shown);
    if (opened) {
      EXPECT_EQ(Narrow(ControlText(shown, kStatus)), Narrow(row.statusUnreadable));
    }
    held.Release();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(CloseTool(unreadable, shown));
  }
  ASSERT_TRUE(Open(kWindowedCfg));
  Click(dialog, 1003);
  Click(dialog, kApply);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(row.statusApplied));
  const std::wstring cfg = folder.FilePath(L"plix.cfg");
  ASSERT_TRUE(::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY));
  Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
  HWND box = tool.WaitOtherDialog(dialog);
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
  EXPECT_TRUE(tool.WaitExit());
  ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(kWindowedCfg, folder.Read(L"plix.cfg")));
  dialog = nullptr;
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
  ASSERT_TRUE(Open(kBefore));
  EXPECT_EQ(CheckedButtons(dialog), (std::vector<int>{1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}));
  for (int id : {1003, 1007, 1018, 1022}) Click(dialog, id);
  Click(dialog, kApply);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(row.statusApplied));
  EXPECT_TRUE(SameBytes(kBefore, folder.Read(L"plix.cfg")));
  ASSERT_TRUE(CloseTool(tool, dialog));
  dialog = nullptr;
  EXPECT_TRUE(SameBytes(kAfter, folder.Read(L"plix.cfg")));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<LanguageRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
