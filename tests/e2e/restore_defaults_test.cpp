// The window menu's restore item, in every language: its text after a
// separator, the defaults it puts on the buttons without writing, what an
// apply then writes, and the item greyed where there is nothing to restore
// into. The menu is used as a player uses it: Alt+Space and the item's
// letter, or the caption icon and a click on the item, as real X events
// where xdotool is there (player_input.h), else WM_SYSCOMMAND posted to the
// dialog; each run prints which. Wine gives no other process a window's
// menu, so the menu is read inside the tool by the text probe.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/game_folder.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/player_input.h"
#include "tests/e2e/text_fit.h"
#include "tests/e2e/tool_resources.h"
#include "tests/e2e/tool_run.h"
#include "tests/setting_files.h"

namespace {

constexpr wchar_t kJapaneseItem[] = L"初期設定に戻す(&D)";
constexpr wchar_t kJapaneseStatus[] = L"初期設定に戻しました。適応ボタンを押して下さい。";

// lines as a file, each ending in CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// lines with a player's comment before them, a key of the player's after
// the first section's name, and a blank line before each later section.
std::string AsAPlayersFile(std::vector<std::string> lines) {
  for (std::size_t i = lines.size(); i-- > 1;) {
    if (lines[i][0] == '[') lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), "");
  }
  lines.insert(lines.begin() + 1, "DEBUG=1");
  lines.insert(lines.begin(), "; plix settings");
  return Crlf(lines);
}

// Every setting away from its default, between a player's comment and keys;
// the same after clicking each setting's default button and applying.
const std::string kAwayCfg = AsAPlayersFile(EveryKeyAway());
const std::string kAwayRestored = AsAPlayersFile(EveryKeyAtDefault());
// Every setting at its default, the window mode's as a number that folds
// to it, so an apply that wrote anything would show.
const std::string kAtDefaultsCfg = [] {
  std::vector<std::string> lines = EveryKeyAtDefault();
  for (std::string& line : lines)
    if (line == "RESOLVING_ZOOM_MODE=0") line = "RESOLVING_ZOOM_MODE=5";
  return "; defaults\r\n" + Crlf(lines);
}();

const std::vector<int> kDefaultButtons = DefaultButtons();

// String id of language from the string table of the exe under test: the
// tool's own text, not a second copy of it.
std::wstring ExeString(int id, LANGID language) {
  std::wstring text;
  ToolString(language, id, &text);
  return text;
}

enum class Way { kKeys, kMouse };

// The route of this run, printed once.
bool RealEvents() {
  static const bool real = [] {
    const bool x = ChosenInputRoute() == InputRoute::kXEvents;
    std::printf("restore: %s\n", x ? "the window menu opened and used with real X key and mouse events"
                                   : "WM_SYSCOMMAND posted to the dialog");
    return x;
  }();
  return real;
}

struct MenuSearch {
  HWND found;
};

BOOL CALLBACK FindMenuPopup(HWND window, LPARAM param) {
  wchar_t cls[16] = {};
  ::GetClassNameW(window, cls, 16);
  if (std::wcscmp(cls, L"#32768") == 0 && ::IsWindowVisible(window)) {
    reinterpret_cast<MenuSearch*>(param)->found = window;
    return FALSE;
  }
  return TRUE;
}

// The tool's open popup menu, or null.
HWND OpenMenu(DWORD toolThread) {
  MenuSearch search = {nullptr};
  ::EnumThreadWindows(toolThread, FindMenuPopup, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The menu's letter of text, in xdotool's spelling.
std::string LetterOf(const std::wstring& text) {
  const std::size_t amp = text.find(L'&');
  if (amp == std::wstring::npos || amp + 1 >= text.size() || text[amp + 1] > 0x7F) return "";
  return std::string(1, static_cast<char>(std::towlower(static_cast<wint_t>(text[amp + 1]))));
}

// The system draws the window menu's icon at the caption's left end.
::testing::AssertionResult ClickCaptionIcon(const PlayerInput& input, HWND dialog) {
  RECT window = {};
  ::GetWindowRect(dialog, &window);
  const int caption = ::GetSystemMetrics(SM_CYCAPTION);
  return input.ClickAt(window.left + ::GetSystemMetrics(SM_CXDLGFRAME) + caption / 2,
                       window.top + ::GetSystemMetrics(SM_CYDLGFRAME) + caption / 2);
}

// The restore item is the menu's last: a click just above its bottom border.
::testing::AssertionResult ClickLastItem(const PlayerInput& input, HWND menu) {
  RECT box = {};
  ::GetWindowRect(menu, &box);
  return input.ClickAt((box.left + box.right) / 2, box.bottom - ::GetSystemMetrics(SM_CYMENU) / 2 - 3);
}

// The window menu's end, as the tool has it.
::testing::AssertionResult ReadMenu(const ToolRun& run, FitReport* report) {
  if (!QueryTextFit(run.dialog, report)) return ::testing::AssertionFailure() << "the text probe got no answer";
  if (report->menuItemCount < 2) {
    return ::testing::AssertionFailure() << "the window menu has " << report->menuItemCount << " items";
  }
  return ::testing::AssertionSuccess();
}

class RestoreDefaultsTest : public ::testing::TestWithParam<LanguageRow> {
 protected:
  void SetUp() override {
    const LanguageRow& row = GetParam();
    ASSERT_TRUE(SessionShows(row));
    RecordProperty("input", RealEvents() ? "X events (xdotool)" : "posted WM_SYSCOMMAND");
    const bool japanese = std::strcmp(row.name, "ja") == 0;
    item = japanese ? kJapaneseItem : ExeString(IDS_MENU_RESTORE_DEFAULTS, row.uiLanguage);
    status = japanese ? kJapaneseStatus : ExeString(IDS_STATUS_RESTORED, row.uiLanguage);
    ASSERT_FALSE(item.empty()) << "no item text in the exe's string table";
    ASSERT_FALSE(status.empty()) << "no status text in the exe's string table";
  }

  // Chooses the restore item the given way; returns once the status line
  // says it was done.
  ::testing::AssertionResult Restore(const ToolRun& run, Way way) const {
    if (!RealEvents()) {
      ::PostMessageW(run.dialog, WM_SYSCOMMAND, IDM_RESTORE_DEFAULTS, 0);
    } else {
      const PlayerInput input(run.tool.MainThreadId(), run.dialog);
      ::testing::AssertionResult step = input.WaitKeyboardFocus();
      if (!step) return step;
      step = way == Way::kKeys ? input.Press("alt+space") : ClickCaptionIcon(input, run.dialog);
      if (!step) return step;
      HWND menu = nullptr;
      if (!WaitUntil([&] { return (menu = OpenMenu(run.tool.MainThreadId())) != nullptr; }))
        return ::testing::AssertionFailure() << "the window menu did not open";
      step = way == Way::kKeys ? input.Press(LetterOf(item)) : ClickLastItem(input, menu);
      if (!step) return step;
    }
    if (WaitUntil([&] { return ControlText(run.dialog, IDC_STATUS) == status; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status line reads \"" << run.Status() << "\"";
  }

  std::wstring item, status;
};

TEST_P(RestoreDefaultsTest, ItemAfterASeparatorAtTheMenusEnd) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kAwayCfg));
  FitReport report;
  ASSERT_TRUE(ReadMenu(run, &report));
  EXPECT_EQ(Narrow(report.menuLastText), Narrow(item));
  EXPECT_EQ(report.menuLastId, UINT(IDM_RESTORE_DEFAULTS));
  EXPECT_EQ(report.menuLastState & MFS_GRAYED, 0u) << "greyed with a file loaded";
  EXPECT_TRUE(report.menuSeparatorBeforeLast);
  EXPECT_FALSE(LetterOf(item).empty()) << Narrow(item) << " has no letter";
  EXPECT_TRUE(run.Close());
}

// The restore writes nothing by itself; the apply after it writes what
// clicking each default button would, and greys the item with the button.
TEST_P(RestoreDefaultsTest, EveryRowAwayRestoredThenApplied) {
  for (Way way : {Way::kKeys, Way::kMouse}) {
    SCOPED_TRACE(way == Way::kKeys ? "Alt+Space and the letter" : "the caption icon and a click");
    ToolRun run;
    ASSERT_TRUE(run.Open(kAwayCfg));
    ASSERT_NE(run.Checked(), kDefaultButtons);
    ASSERT_TRUE(Restore(run, way));
    EXPECT_EQ(run.Checked(), kDefaultButtons);
    EXPECT_TRUE(run.Enabled(IDC_APPLY));
    FitReport report;
    ASSERT_TRUE(ReadMenu(run, &report));
    for (int i = 0; i < report.controlCount; ++i) {
      if (report.controls[i].id != IDC_STATUS) continue;
      EXPECT_EQ(FitProblem(report.controls[i], GetParam().fitSlack), "") << "the status line's text";
    }
    run.Click(IDC_APPLY);
    EXPECT_EQ(run.Status(), Narrow(GetParam().statusApplied));
    ASSERT_TRUE(ReadMenu(run, &report));
    EXPECT_NE(report.menuLastState & MFS_GRAYED, 0u) << "not greyed after the apply";
    EXPECT_TRUE(SameBytes(kAwayCfg, run.Cfg())) << "written before the close";
    ASSERT_TRUE(run.Close());
    EXPECT_TRUE(SameBytes(kAwayRestored, run.Cfg()));
  }
}

TEST_P(RestoreDefaultsTest, AtDefaultsApplyWritesNothing) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kAtDefaultsCfg));
  ASSERT_EQ(run.Checked(), kDefaultButtons);
  run.Click({IDC_FULLSCREEN, IDC_STREAM_ON, IDC_DIRECTDRAW});
  ASSERT_TRUE(Restore(run, Way::kKeys));
  EXPECT_EQ(run.Checked(), kDefaultButtons);
  run.Click(IDC_APPLY);
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kAtDefaultsCfg, run.Cfg()));
}

// No file, or one that cannot be read: greyed, and a command sent anyway
// checks nothing.
TEST_P(RestoreDefaultsTest, GreyedWithoutALoadedFile) {
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "a file held open by another program" : "no file");
    ToolRun run;
    ASSERT_TRUE(run.folder.Ok());
    std::unique_ptr<Exclusive> held;
    if (exists) {
      ASSERT_TRUE(run.WriteCfg(kAwayCfg));
      held = std::make_unique<Exclusive>(run.CfgPath());
      ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
    }
    ASSERT_TRUE(run.Open(nullptr));
    const std::string before = run.Status();
    FitReport report;
    ASSERT_TRUE(ReadMenu(run, &report));
    EXPECT_EQ(Narrow(report.menuLastText), Narrow(item));
    EXPECT_NE(report.menuLastState & MFS_GRAYED, 0u) << "not greyed";
    ::PostMessageW(run.dialog, WM_SYSCOMMAND, IDM_RESTORE_DEFAULTS, 0);
    EXPECT_TRUE(WaitPostedHandled(run.dialog));
    EXPECT_EQ(run.Checked(), std::vector<int>{});
    EXPECT_EQ(run.Status(), before);
    if (held) held->Release();
    ASSERT_TRUE(run.Close());
    if (exists) {
      EXPECT_TRUE(SameBytes(kAwayCfg, run.Cfg()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RestoreDefaultsTest, ::testing::ValuesIn(Languages()), CaseName());

}  // namespace
