// The dialog from the keyboard, in every language: Tab and Shift+Tab, the
// arrow keys in and outside the radio groups, Space, the mnemonics with and
// without Alt, Esc, and a keyboard-only session that writes what the same
// clicks write. Keys are real X key events where xdotool is there, else
// posted key messages (player_input.h says how and why); every key waits for
// what it does, within a bound, never for a fixed time.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/player_input.h"
#include "tests/e2e/template_checks.h"
#include "tests/e2e/tool_run.h"

namespace {

// Each radio row at a button other than the one an empty file shows, so
// that Tab must enter each group at its checked button.
struct AwayFile {
  std::string cfg;
  std::vector<int> checked;
};
const AwayFile& Away() {
  static const AwayFile away = [] {
    AwayFile file;
    const char* section = "";
    for (const SettingRow& row : SettingCatalogue()) {
      if (row.kind != SettingKind::Radio) {
        if (row.missingValue == 1) file.checked.push_back(row.buttons[0].id);
        continue;
      }
      const SettingButton* away = nullptr;
      for (int i = 0; i < row.buttonCount && !away; ++i)
        if (row.buttons[i].value != row.missingValue) away = &row.buttons[i];
      if (std::string(section) != row.section) file.cfg += std::string("[") + row.section + "]\r\n";
      section = row.section;
      file.cfg += std::string(row.key) + "=" + std::to_string(away->stored) + "\r\n";
      file.checked.push_back(away->id);
    }
    std::sort(file.checked.begin(), file.checked.end());
    return file;
  }();
  return away;
}

// A player's file: comments, other keys, every setting at its usual value.
constexpr char kPlayerCfg[] =
    "; plix settings\r\n"
    "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\nMAP_X=120\r\nMAP_Y=80\r\nDRAW_BLT_MODE=0\r\n\r\n"
    "[SYSTEM_INFO]\r\nWINDOW_POS_SAVE=0\r\nPACK_HEADER_CHECK=1\r\nPACK_DATA_CHECK=0\r\nDEBUG=0\r\n"
    "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\nDIRECT_SOUND_USE=1\r\nSOUND_BUFFER=0\r\nSOUND_STREAM=1\r\n"
    "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=0\r\nRESOLVING_ZOOM_MODE=0\r\n"
    "RESOLVING_ZOOM_SURFACE=1\r\n";

const TemplateControl* RowOf(int id) {
  for (const TemplateControl& c : TemplateControls())
    if (c.id == id) return &c;
  return nullptr;
}

// The first buttons of the radio groups.
std::vector<int> GroupStarts() {
  std::vector<int> starts;
  for (const TemplateControl& c : TemplateControls())
    if (c.kind == kRadio && (c.flags & WS_GROUP)) starts.push_back(c.id);
  return starts;
}

std::vector<int> CheckBoxes() {
  std::vector<int> boxes;
  for (const TemplateControl& c : TemplateControls())
    if (c.kind == kCheck) boxes.push_back(c.id);
  return boxes;
}

std::vector<int> With(std::vector<int> ids, const std::vector<int>& out, int in) {
  ids.erase(std::remove_if(ids.begin(), ids.end(),
                           [&](int id) { return std::count(out.begin(), out.end(), id) != 0; }),
            ids.end());
  ids.push_back(in);
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::vector<int> Toggled(std::vector<int> ids, int id) {
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at != ids.end()) ids.erase(at);
  else ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A control's mnemonic, in xdotool's spelling (the lower-case letter).
std::string Mnemonic(const wchar_t* text) {
  const wchar_t* amp = std::wcschr(text, L'&');
  if (!amp || amp[1] > 0x7F || !std::iswalpha(static_cast<wint_t>(amp[1]))) return "";
  return std::string(1, static_cast<char>(std::towlower(static_cast<wint_t>(amp[1]))));
}

// One run of the tool with the keyboard: the case's only set-up.
struct Session {
  ToolRun run;
  std::vector<HWND> controls;  // the dialog's children, in template order
  std::unique_ptr<PlayerInput> input;

  ~Session() {
    if (run.IsOpen()) {
      EXPECT_TRUE(run.Close());
    }
  }

  HWND Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(run.tool.MainThreadId(), &info) ? info.hwndFocus : nullptr;
  }
  // The template row of a child window, or null.
  const TemplateControl* Row(HWND window) const {
    const auto at = std::find(controls.begin(), controls.end(), window);
    return at == controls.end() ? nullptr : &TemplateControls()[static_cast<std::size_t>(at - controls.begin())];
  }
  int FocusId() const {
    const TemplateControl* row = Row(Focus());
    return row ? row->id : 0;
  }
  std::string Describe(HWND window) const {
    const TemplateControl* row = Row(window);
    if (!row) return window ? "a window outside the dialog" : "nothing";
    if (row->id != -1) return "control " + std::to_string(row->id);
    return "the group box \"" + Narrow(WindowText(window)) + "\"";
  }

  // Puts the focus on id the way the dialog itself moves it.
  ::testing::AssertionResult FocusOn(int id) {
    HWND control = ::GetDlgItem(run.dialog, id);
    ::PostMessageW(run.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    if (WaitUntil([&] { return Focus() == control; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focus did not go to " << id << "; it is on " << Describe(Focus());
  }
  // Presses chord and waits for done; what names it on failure.
  ::testing::AssertionResult Press(const std::string& chord, const std::function<bool()>& done,
                                   const std::string& what) {
    const ::testing::AssertionResult sent = input->Press(chord);
    if (!sent) return sent;
    if (WaitUntil(done)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << chord << ": " << what << " did not happen; the focus is on "
                                         << Describe(Focus());
  }
  // Presses chord and waits until the focus is on id.
  ::testing::AssertionResult PressTo(const std::string& chord, int id) {
    HWND control = ::GetDlgItem(run.dialog, id);
    return Press(chord, [&] { return Focus() == control; }, "the focus on " + std::to_string(id));
  }
  ::testing::AssertionResult PressAndExit(const std::string& chord) {
    return Press(chord, [&] { return !run.tool.Running(); }, "the tool's end");
  }
};

class KeyboardTest : public ::testing::TestWithParam<LanguageRow> {
 protected:
  void SetUp() override {
    const LanguageRow& row = GetParam();
    ASSERT_TRUE(SessionShows(row));
    RecordProperty("input", InputRouteName(ChosenInputRoute()));
    applyKey = Mnemonic(row.controls[0].c_str());
    exitKey = Mnemonic(row.controls[1].c_str());
    ASSERT_FALSE(applyKey.empty()) << Narrow(row.controls[0]) << " has no mnemonic letter";
    ASSERT_FALSE(exitKey.empty()) << Narrow(row.controls[1]) << " has no mnemonic letter";
  }

  // The tool open on cfg in a fresh folder, its dialog with the keyboard.
  std::unique_ptr<Session> Open(const char* cfg) {
    auto s = std::make_unique<Session>();
    const ::testing::AssertionResult opened = s->run.Open(cfg);
    if (!opened) {
      ADD_FAILURE() << opened.message();
      return nullptr;
    }
    for (HWND c = ::GetWindow(s->run.dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) s->controls.push_back(c);
    if (s->controls.size() != TemplateControls().size()) {
      ADD_FAILURE() << "the dialog has " << s->controls.size() << " controls";
      return nullptr;
    }
    s->input = std::make_unique<PlayerInput>(s->run.tool.MainThreadId(), s->run.dialog);
    const ::testing::AssertionResult focused = s->input->WaitKeyboardFocus();
    if (!focused) {
      ADD_FAILURE() << focused.message();
      return nullptr;
    }
    return s;
  }

  bool Applied(const Session& s) const {
    return !s.run.Enabled(IDC_APPLY) && ControlText(s.run.dialog, IDC_STATUS) == GetParam().statusApplied;
  }

  std::string applyKey, exitKey;
};

TEST_P(KeyboardTest, TabAndShiftTabWalkEveryStopAndWrap) {
  auto s = Open(Away().cfg.c_str());
  ASSERT_TRUE(s);
  ASSERT_EQ(s->run.Checked(), Away().checked);
  const std::vector<int> stops = TabStops(Away().checked);
  ASSERT_FALSE(stops.empty());
  ASSERT_EQ(s->FocusId(), stops.front()) << "the dialog opens on " << s->Describe(s->Focus());
  for (std::size_t i = 1; i <= stops.size(); ++i)
    ASSERT_TRUE(s->PressTo("Tab", stops[i % stops.size()])) << "Tab number " << i;
  for (std::size_t i = stops.size(); i-- > 0;)
    ASSERT_TRUE(s->PressTo("shift+Tab", stops[i])) << "Shift+Tab back to stop " << i;
  EXPECT_EQ(s->run.Checked(), Away().checked) << "moving the focus changed a setting";
}

// Down and Right step forward through a group, Up and Left back, checking
// the button they reach; as many presses as the group has buttons come back
// round to the start.
TEST_P(KeyboardTest, ArrowsStepThroughEachRadioGroupAndWrap) {
  auto s = Open(Away().cfg.c_str());
  ASSERT_TRUE(s);
  struct Arrow {
    const char* key;
    int step;
  };
  const Arrow arrows[] = {{"Down", 1}, {"Right", 1}, {"Up", -1}, {"Left", -1}};
  for (int first : GroupStarts()) {
    const std::vector<int> group = RadioGroupOf(first);
    const int n = static_cast<int>(group.size());
    for (const Arrow& arrow : arrows) {
      SCOPED_TRACE(std::string(arrow.key) + " in the group of " + std::to_string(first));
      std::vector<int> checked = s->run.Checked();
      int at = static_cast<int>(std::find_if(group.begin(), group.end(),
                                             [&](int id) { return s->run.Checked(id); }) -
                                group.begin());
      ASSERT_LT(at, n) << "nothing checked in the group";
      ASSERT_TRUE(s->FocusOn(group[at]));
      for (int press = 0; press < n; ++press) {
        at = (at + arrow.step + n) % n;
        const int to = group[at];
        ASSERT_TRUE(s->Press(arrow.key, [&] { return s->FocusId() == to && s->run.Checked(to); },
                             "the focus on " + std::to_string(to) + ", checked"));
        checked = With(checked, group, to);
        EXPECT_EQ(s->run.Checked(), checked);
      }
    }
  }
  EXPECT_EQ(s->run.Checked(), Away().checked);
}

// The fault this guards: from a check box an arrow walked into a radio group
// and checked its button, a setting the player never touched.
TEST_P(KeyboardTest, ArrowsOnACheckBoxChangeNothing) {
  auto s = Open(Away().cfg.c_str());
  ASSERT_TRUE(s);
  for (int box : CheckBoxes()) {
    for (const char* key : {"Down", "Right", "Up", "Left"}) {
      SCOPED_TRACE(std::string(key) + " on " + std::to_string(box));
      ASSERT_TRUE(s->FocusOn(box));
      HWND from = ::GetDlgItem(s->run.dialog, box);
      ASSERT_TRUE(s->Press(key, [&] { return s->Focus() != from; }, "a move of the focus"));
      EXPECT_EQ(s->run.Checked(), Away().checked);
      const TemplateControl* to = s->Row(s->Focus());
      EXPECT_TRUE(to && to->kind != kRadio) << "the focus went to " << s->Describe(s->Focus());
    }
  }
  s->run.Click(IDC_APPLY);
  ASSERT_TRUE(s->run.Close());
  EXPECT_TRUE(SameBytes(Away().cfg.c_str(), s->run.Cfg()));
}

TEST_P(KeyboardTest, SpaceTogglesOnlyTheFocusedCheckBox) {
  auto s = Open(Away().cfg.c_str());
  ASSERT_TRUE(s);
  for (int box : CheckBoxes()) {
    SCOPED_TRACE("Space on " + std::to_string(box));
    ASSERT_TRUE(s->FocusOn(box));
    for (const std::vector<int>& want : {Toggled(Away().checked, box), Away().checked}) {
      ASSERT_TRUE(s->Press("space", [&] { return s->run.Checked(box) == !!std::count(want.begin(), want.end(), box); },
                           "the toggle"));
      EXPECT_EQ(s->run.Checked(), want);
    }
  }
}

// Each mnemonic once with Alt and once as a plain letter on a focused
// button, in two runs (apply works once, exit ends the run).
TEST_P(KeyboardTest, MnemonicsApplyAndExitWithAndWithoutAlt) {
  struct Run {
    const char* name;
    int applyFrom;
    bool applyAlt;
    int exitFrom;
    bool exitAlt;
  };
  const Run runs[] = {{"Alt+apply from a check box, the exit letter on a check box", IDC_KEEP_RESOLUTION, true,
                       IDC_PACK_DATA_CHECK, false},
                      {"the apply letter on the exit button, Alt+exit from a radio button", IDC_EXIT, false,
                       IDC_WINDOWED, true}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    auto s = Open(kFullScreenCfg);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->input->ClickControl(IDC_WINDOWED));
    ASSERT_TRUE(WaitUntil([&] { return s->run.Checked(IDC_WINDOWED); })) << "the click did not check the windowed mode";
    ASSERT_TRUE(s->FocusOn(run.applyFrom));
    ASSERT_TRUE(s->Press((run.applyAlt ? "alt+" : "") + applyKey, [&] { return Applied(*s); }, "the apply"));
    ASSERT_TRUE(s->FocusOn(run.exitFrom));
    ASSERT_TRUE(s->PressAndExit((run.exitAlt ? "alt+" : "") + exitKey));
    EXPECT_TRUE(SameBytes(kFullScreenToWindowed, s->run.Cfg()));
  }
}

TEST_P(KeyboardTest, EscClosesAndWrites) {
  auto s = Open(kLfOnlyCfg);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->PressAndExit("Escape"));
  EXPECT_TRUE(SameBytes(kLfOnlyCfgRewritten, s->run.Cfg()));
}

// The same changes made with clicks and then with keys alone (Tab to each
// stop, an arrow or Space there, the mnemonics) write the same bytes.
TEST_P(KeyboardTest, KeyboardSessionWritesWhatTheClicksWrite) {
  // Every row away from its missing-key value, which kPlayerCfg holds, in
  // tab order.
  std::vector<int> targets;
  for (const SettingRow& row : SettingCatalogue()) {
    if (row.kind == SettingKind::CheckBox) {
      targets.push_back(row.buttons[0].id);
      continue;
    }
    for (int i = row.buttonCount; i-- > 0;)  // the last, so the arrows take more than one step
      if (row.buttons[i].value != row.missingValue) {
        targets.push_back(row.buttons[i].id);
        break;
      }
  }
  auto place = [](int id) {
    const auto& all = TemplateControls();
    return std::find_if(all.begin(), all.end(), [&](const TemplateControl& c) { return c.id == id; }) - all.begin();
  };
  std::sort(targets.begin(), targets.end(), [&](int a, int b) { return place(a) < place(b); });

  std::string clicked;
  {
    auto s = Open(kPlayerCfg);
    ASSERT_TRUE(s);
    for (int id : targets) {
      const bool was = s->run.Checked(id);
      ASSERT_TRUE(s->input->ClickControl(id));
      ASSERT_TRUE(WaitUntil([&] { return s->run.Checked(id) != was; })) << "the click on " << id;
    }
    ASSERT_TRUE(s->input->ClickControl(IDC_APPLY));
    ASSERT_TRUE(WaitUntil([&] { return Applied(*s); })) << "the click on apply";
    ASSERT_TRUE(s->input->ClickControl(IDC_EXIT));
    ASSERT_TRUE(s->run.tool.WaitExit()) << "the click on exit did not end the tool";
    clicked = s->run.Cfg();
  }
  ASSERT_NE(clicked, kPlayerCfg) << "the clicks changed nothing";

  auto s = Open(kPlayerCfg);
  ASSERT_TRUE(s);
  for (int id : targets) {
    SCOPED_TRACE("to " + std::to_string(id));
    const bool radio = RowOf(id)->kind == kRadio;
    const std::vector<int> group = radio ? RadioGroupOf(id) : std::vector<int>{id};
    for (int tabs = 0; !std::count(group.begin(), group.end(), s->FocusId()); ++tabs) {
      ASSERT_LT(tabs, static_cast<int>(MissingKeyTabOrder().size())) << "Tab never reached it";
      HWND from = s->Focus();
      ASSERT_TRUE(s->Press("Tab", [&] { return s->Focus() != from; }, "a move of the focus"));
    }
    if (radio) {
      for (int presses = 0; !s->run.Checked(id); ++presses) {
        ASSERT_LT(presses, static_cast<int>(group.size()));
        HWND from = s->Focus();
        ASSERT_TRUE(s->Press("Down", [&] { return s->Focus() != from; }, "a move of the focus"));
      }
    } else {
      const bool was = s->run.Checked(id);
      ASSERT_TRUE(s->Press("space", [&] { return s->run.Checked(id) != was; }, "the toggle"));
    }
  }
  ASSERT_TRUE(s->Press("alt+" + applyKey, [&] { return Applied(*s); }, "the apply"));
  ASSERT_TRUE(s->PressAndExit("alt+" + exitKey));
  EXPECT_TRUE(SameBytes(clicked, s->run.Cfg()));
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardTest, ::testing::ValuesIn(Languages()), CaseName());

}  // namespace
