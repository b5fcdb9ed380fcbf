#include "app/catalogue.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/resource.h"
#include "cfgstore/profile.h"
#include "textutil/format.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// The dialog's auto-radio groups, as the template lays them out.
const std::vector<std::vector<int>> kRadioGroups = {
    {IDC_WINDOWED, IDC_FULLSCREEN},           {IDC_POS_CENTRE, IDC_POS_KEEP},
    {IDC_QUALITY_STANDARD, IDC_QUALITY_HIGH}, {IDC_DSOUND_USE, IDC_DSOUND_OFF},
    {IDC_BUFFER_BASIC, IDC_BUFFER_DOUBLE},    {IDC_STREAM_OFF, IDC_STREAM_ON},
    {IDC_ZOOM_HARDWARE, IDC_ZOOM_LINEAR, IDC_ZOOM_NEAREST},
};

bool IsSettingButton(int id) {
  return (id >= IDC_WINDOWED && id <= IDC_PACK_DATA_CHECK) || id == IDC_DIRECTDRAW;
}

const std::vector<int>* GroupOf(int id) {
  for (const auto& group : kRadioGroups) {
    if (std::find(group.begin(), group.end(), id) != group.end()) return &group;
  }
  return nullptr;
}

// Behaves like the dialog's buttons seen through the three calls: a button
// changes only when it is named, so checking a radio button leaves the
// others of its group alone. Click() is the user, for whom auto buttons do
// clear their group.
class FakeButtons : public SettingControls {
 public:
  void CheckDlgButton(int id, unsigned state) override {
    if (!IsSettingButton(id)) {
      ADD_FAILURE() << "CheckDlgButton on id " << id;
      return;
    }
    if (state > 1) ADD_FAILURE() << "CheckDlgButton(" << id << ", " << state << ")";
    states_[id] = state;
  }

  unsigned IsDlgButtonChecked(int id) const override {
    if (!IsSettingButton(id)) ADD_FAILURE() << "IsDlgButtonChecked on id " << id;
    auto it = states_.find(id);
    return it == states_.end() ? 0 : it->second;
  }

  int GetCheckedRadioButton(int firstId, int lastId) const override {
    if (!IsSettingButton(firstId) || !IsSettingButton(lastId) || firstId > lastId) {
      ADD_FAILURE() << "GetCheckedRadioButton(" << firstId << ", " << lastId << ")";
      return 0;
    }
    for (int id = firstId; id <= lastId; ++id) {
      auto it = states_.find(id);
      if (it != states_.end() && it->second != 0) return id;
    }
    return 0;
  }

  void Set(int id, unsigned state) { states_[id] = state; }

  void Click(int id) {
    if (const std::vector<int>* group = GroupOf(id)) {
      for (int other : *group) states_[other] = 0;
      states_[id] = 1;
    } else {
      states_[id] = IsDlgButtonChecked(id) ? 0 : 1;
    }
  }

  std::set<int> Checked() const {
    std::set<int> ids;
    for (const auto& [id, state] : states_) {
      if (state != 0) ids.insert(id);
    }
    return ids;
  }

 private:
  std::map<int, unsigned> states_;
};

std::string Crlf(const std::vector<const char*>& lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Each test edits plix.cfg in a fresh folder of its own.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Ok()) << "no temporary folder";
    file_ = dir_.Root() / "plix.cfg";
    path_ = file_.u8string();
    CfgReset();
  }

  // Before the folder goes: the store lets go of its file.
  void TearDown() override { CfgFlush(); }

  void Load(const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes(file_, bytes));
    LoadSettings(buttons_, path_.c_str(), loaded_);
  }

  // Applies, flushes and returns the file as it is then on disk.
  std::string ApplyAndFlush() {
    ApplyChanges(buttons_, path_.c_str(), loaded_);
    EXPECT_TRUE(CfgFlush());
    return ReadBytes(file_);
  }

  TempFolder dir_{"plixcat"};
  fs::path file_;
  std::string path_;
  FakeButtons buttons_;
  LoadedValues loaded_{};
};

// --- loading ---------------------------------------------------------------

struct LoadCase {
  const char* name;
  std::vector<const char*> file;
  LoadedValues loaded;
  std::set<int> checked;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public CatalogueTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, FoldsAndChecksTheButtons) {
  const LoadCase& c = GetParam();
  Load(Crlf(c.file));
  EXPECT_EQ(loaded_, c.loaded);
  EXPECT_EQ(buttons_.Checked(), c.checked);
}

const LoadCase kLoadCases[] = {
    {"EmptyFileShowsMissingKeyValues", {},
     {0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0},
     {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}},
    {"OutOfRangeNumbersFold",
     {"[WINDOW_STATUS]", "WINDOW_MODE=3", "DRAW_BLT_MODE=2",
      "[SYSTEM_INFO]", "WINDOW_POS_SAVE=7", "PACK_HEADER_CHECK=0", "PACK_DATA_CHECK=0x10",
      "[SOUND_INFO]", "SOUND_QUALITY=-1", "DIRECT_SOUND_USE=0", "SOUND_BUFFER=2",
      "SOUND_STREAM=0",
      "[RESOLVING_POWER_INFO]", "RESOLVING_POWER_MODE=-5", "RESOLVING_ZOOM_MODE=5",
      "RESOLVING_ZOOM_SURFACE=0"},
     {1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 1, 1},
     {1003, 1005, 1007, 1009, 1011, 1012, 1014, 1016, 1020, 1022}},
    {"NegativeWindowModeIsFullScreen",
     {"[WINDOW_STATUS]", "WINDOW_MODE=-1", "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=2"},
     {1, 0, 0, 1, 0, 1, 0, 2, 1, 1, 0, 0},
     {1003, 1004, 1006, 1008, 1010, 1013, 1015, 1018, 1019}},
    {"ZoomModeOneAndEmptyStreamValue",
     {"[SOUND_INFO]", "SOUND_QUALITY=1", "SOUND_STREAM=",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=1", "RESOLVING_POWER_MODE=1"},
     {0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0},
     {1002, 1004, 1007, 1008, 1010, 1013, 1014, 1015, 1017, 1019}},
    {"NegativeZoomModeIsHardware",
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=-1"},
     {0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0},
     {1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- applying --------------------------------------------------------------

struct ApplyCase {
  const char* name;
  std::vector<const char*> before;
  std::vector<int> clicks;
  std::vector<const char*> after;
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyTest : public CatalogueTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTest, WritesOnlyTheChanges) {
  const ApplyCase& c = GetParam();
  Load(Crlf(c.before));
  for (int id : c.clicks) buttons_.Click(id);
  EXPECT_EQ(ApplyAndFlush(), Crlf(c.after));
}

const ApplyCase kApplyCases[] = {
    {"FullScreenUnchanged", {"[WINDOW_STATUS]", "WINDOW_MODE=3"}, {},
     {"[WINDOW_STATUS]", "WINDOW_MODE=3"}},
    {"FullScreenToWindowed", {"[WINDOW_STATUS]", "WINDOW_MODE=3"}, {IDC_WINDOWED},
     {"[WINDOW_STATUS]", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=0"}},
    {"WindowedToFullScreenZeroesTheOrigin",
     {"[WINDOW_STATUS]", "MAP_X=120", "; kept", "WINDOW_MODE=0", "MAP_Y=40", "DRAW_BLT_MODE=1"},
     {IDC_FULLSCREEN},
     {"[WINDOW_STATUS]", "MAP_X=0", "; kept", "WINDOW_MODE=3", "MAP_Y=0", "DRAW_BLT_MODE=1"}},
    {"WindowKeysMissingArriveNewestFirst",
     {"; plix", "[WINDOW_STATUS]", "DRAW_BLT_MODE=0", "[SYSTEM_INFO]", "PACK_DATA_CHECK=0"},
     {IDC_FULLSCREEN},
     {"; plix", "[WINDOW_STATUS]", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=3", "DRAW_BLT_MODE=0",
      "[SYSTEM_INFO]", "PACK_DATA_CHECK=0"}},
    {"FoldedNumbersStayWhenUnchanged",
     {"[WINDOW_STATUS]", "WINDOW_MODE=-1", "[SYSTEM_INFO]", "WINDOW_POS_SAVE=7",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=5", "RESOLVING_POWER_MODE=-5"},
     {},
     {"[WINDOW_STATUS]", "WINDOW_MODE=-1", "[SYSTEM_INFO]", "WINDOW_POS_SAVE=7",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=5", "RESOLVING_POWER_MODE=-5"}},
    {"FoldedNumbersReplacedWhenChanged",
     {"[WINDOW_STATUS]", "WINDOW_MODE=-1", "[SYSTEM_INFO]", "WINDOW_POS_SAVE=7",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=5", "RESOLVING_POWER_MODE=-5"},
     {IDC_WINDOWED, IDC_POS_CENTRE, IDC_ZOOM_NEAREST, IDC_KEEP_RESOLUTION},
     {"[WINDOW_STATUS]", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=0", "[SYSTEM_INFO]",
      "WINDOW_POS_SAVE=0", "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=2",
      "RESOLVING_POWER_MODE=0"}},
    {"ZoomModeBackToHardware",
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=2"}, {IDC_ZOOM_HARDWARE},
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=0"}},
    {"MissingStreamUnchanged", {"[SOUND_INFO]", "SOUND_QUALITY=1"}, {},
     {"[SOUND_INFO]", "SOUND_QUALITY=1"}},
    {"MissingStreamTurnedOff", {"[SOUND_INFO]", "SOUND_QUALITY=1"}, {IDC_STREAM_OFF},
     {"[SOUND_INFO]", "SOUND_STREAM=0", "SOUND_QUALITY=1"}},
    {"MissingSoundSectionIsAppended", {"[WINDOW_STATUS]", "WINDOW_MODE=0", ""},
     {IDC_QUALITY_HIGH},
     {"[WINDOW_STATUS]", "WINDOW_MODE=0", "", "[SOUND_INFO]", "SOUND_QUALITY=1"}},
    {"DirectSoundOffAndBasicBuffer", {"[SOUND_INFO]", "SOUND_BUFFER=1"},
     {IDC_DSOUND_OFF, IDC_BUFFER_BASIC},
     {"[SOUND_INFO]", "DIRECT_SOUND_USE=0", "SOUND_BUFFER=0"}},
    {"CheckBoxes",
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_SURFACE=0", "[SYSTEM_INFO]",
      "PACK_DATA_CHECK=0x10"},
     {IDC_ZOOM_SURFACE, IDC_PACK_HEADER_CHECK, IDC_PACK_DATA_CHECK, IDC_DIRECTDRAW},
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_SURFACE=1", "[SYSTEM_INFO]",
      "PACK_HEADER_CHECK=0", "PACK_DATA_CHECK=0", "[WINDOW_STATUS]", "DRAW_BLT_MODE=1"}},
    {"EmptyFileUnchangedStaysEmpty", {}, {}, {}},
    {"EmptyFileGetsSectionAndKey", {}, {IDC_QUALITY_HIGH},
     {"[SOUND_INFO]", "SOUND_QUALITY=1"}},
    // Every row changed at once: sections appear in row order, each one's new
    // keys newest first.
    {"EveryRowChangedInAnEmptyFile", {},
     {IDC_FULLSCREEN, IDC_POS_KEEP, IDC_QUALITY_HIGH, IDC_DSOUND_OFF, IDC_BUFFER_DOUBLE,
      IDC_STREAM_OFF, IDC_KEEP_RESOLUTION, IDC_ZOOM_LINEAR, IDC_ZOOM_SURFACE,
      IDC_PACK_HEADER_CHECK, IDC_PACK_DATA_CHECK, IDC_DIRECTDRAW},
     {"[WINDOW_STATUS]", "DRAW_BLT_MODE=1", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=3",
      "[SYSTEM_INFO]", "PACK_DATA_CHECK=1", "PACK_HEADER_CHECK=0", "WINDOW_POS_SAVE=1",
      "[SOUND_INFO]", "SOUND_STREAM=0", "SOUND_BUFFER=1", "DIRECT_SOUND_USE=0",
      "SOUND_QUALITY=1",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_SURFACE=0", "RESOLVING_ZOOM_MODE=1",
      "RESOLVING_POWER_MODE=1"}},
};

INSTANTIATE_TEST_SUITE_P(Files, ApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Controls the load never set: a radio row with nothing checked shows its
// first button's value (1 only for DirectSound), and any non-zero box state
// counts as checked.
TEST_F(CatalogueTest, UncheckedRadiosAndIndeterminateBox) {
  Load(Crlf({"[WINDOW_STATUS]", "WINDOW_MODE=1", "[SOUND_INFO]", "DIRECT_SOUND_USE=0",
             "SOUND_STREAM=1", "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=2"}));
  for (const auto& group : kRadioGroups) {
    for (int id : group) buttons_.Set(id, 0);
  }
  buttons_.Set(IDC_DIRECTDRAW, 2);
  EXPECT_EQ(ApplyAndFlush(),
            Crlf({"[WINDOW_STATUS]", "DRAW_BLT_MODE=1", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=0",
                  "[SOUND_INFO]", "DIRECT_SOUND_USE=1", "SOUND_STREAM=0",
                  "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=0"}));
}

// Whatever a button stores reads back as that button, for every row.
TEST_F(CatalogueTest, EveryChoiceReadsBackAfterItsWrite) {
  const auto& rows = SettingCatalogue();
  for (int i = 0; i < kSettingCount; ++i) {
    const SettingRow& row = rows[i];
    std::vector<std::pair<int, int>> choices;  // a button to click, the value it shows
    for (int b = 0; b < row.buttonCount; ++b) {
      choices.push_back({row.buttons[b].id, row.buttons[b].value});
    }
    if (row.kind == SettingKind::CheckBox) choices.push_back({row.buttons[0].id, 0});
    for (const auto& [id, value] : choices) {
      SCOPED_TRACE(::testing::Message() << row.key << " shown as " << value);
      buttons_ = FakeButtons();
      Load("");
      if (row.kind == SettingKind::CheckBox) {
        buttons_.Set(id, value != 0 ? 1 : 0);
      } else {
        buttons_.Click(id);
      }
      ApplyAndFlush();
      buttons_ = FakeButtons();
      Load(ReadBytes(file_));
      EXPECT_EQ(loaded_[i], value);
    }
  }
}

// --- the table -------------------------------------------------------------

// The formatter's %d writes a negative number as its magnitude (the
// dialect's rule), so a row may store nothing below 0: the file would
// hold another value than the button stands for.
void ExpectStoredValuesNotNegative(const SettingRow& row) {
  for (int i = 0; i < row.buttonCount; ++i) {
    EXPECT_GE(row.buttons[i].stored, 0) << row.key << ": button " << row.buttons[i].id
                                        << " stores a negative value";
  }
  for (int c = 0; c < row.companionCount; ++c) {
    EXPECT_GE(row.companions[c].value, 0) << row.key << ": companion " << row.companions[c].key
                                          << " stores a negative value";
  }
}

TEST(SettingCatalogueTable, IsConsistent) {
  std::set<int> ids;
  std::set<std::string> keys;
  for (const SettingRow& row : SettingCatalogue()) {
    SCOPED_TRACE(row.key);
    const std::string section = row.section;
    EXPECT_TRUE(section.size() > 5 && (section.rfind("_INFO") == section.size() - 5 ||
                                       section.rfind("_STATUS") == section.size() - 7));
    EXPECT_TRUE(keys.insert(section + "/" + row.key).second) << "duplicate key";
    const bool radio = row.kind == SettingKind::Radio;
    ASSERT_EQ(row.buttonCount == 2 || row.buttonCount == 3, radio);
    if (!radio) {
      ASSERT_EQ(row.buttonCount, 1);
      EXPECT_EQ(row.buttons[0].value, 1);
    }
    std::set<int> values;
    bool missingShown = !radio && (row.missingValue == 0 || row.missingValue == 1);
    for (int i = 0; i < row.buttonCount; ++i) {
      const SettingButton& b = row.buttons[i];
      EXPECT_TRUE(IsSettingButton(b.id)) << b.id;
      EXPECT_TRUE(ids.insert(b.id).second) << "id " << b.id << " used twice";
      EXPECT_TRUE(values.insert(b.value).second) << "value " << b.value << " used twice";
      if (radio) {
        EXPECT_EQ(b.id, row.buttons[0].id + i) << "ids not contiguous";
      }
      missingShown = missingShown || b.value == row.missingValue;
    }
    EXPECT_TRUE(missingShown) << "no button shows the missing-key value";
    if (radio) {
      EXPECT_TRUE(values.count(0)) << "folding to 0 needs a button for 0";
    }
    ASSERT_TRUE(row.companionCount >= 0 && row.companionCount <= 2);
    for (int c = 0; c < row.companionCount; ++c) {
      EXPECT_STRNE(row.companions[c].key, row.key) << "a companion overwrites its own key";
    }
    ExpectStoredValuesNotNegative(row);
  }
  // A companion write never touches another row's key.
  for (const SettingRow& row : SettingCatalogue()) {
    for (int c = 0; c < row.companionCount; ++c) {
      EXPECT_FALSE(keys.count(std::string(row.section) + "/" + row.companions[c].key))
          << row.companions[c].key;
    }
  }
  // Every setting button of the dialog belongs to exactly one row.
  std::set<int> all;
  for (int id = IDC_APPLY; id <= IDC_DIRECTDRAW; ++id) {
    if (IsSettingButton(id)) all.insert(id);
  }
  EXPECT_EQ(ids, all);
}

// The check above refuses a row that would store a negative value, through
// a button or a companion, and the reason is real: the formatter drops the
// sign.
TEST(SettingCatalogueTable, RefusesNegativeStoredValues) {
  char text[256];
  FormatText(text, "%d", -3);
  EXPECT_STREQ(text, "3");

  static SettingRow negativeButton = SettingCatalogue()[0];
  negativeButton.buttons[1].stored = -3;
  EXPECT_NONFATAL_FAILURE(ExpectStoredValuesNotNegative(negativeButton), "stores a negative value");
  static SettingRow negativeCompanion = SettingCatalogue()[0];
  negativeCompanion.companions[1].value = -1;
  EXPECT_NONFATAL_FAILURE(ExpectStoredValuesNotNegative(negativeCompanion), "stores a negative value");
}

// --- the table against the dialog template ------------------------------------

enum class RcKind { AutoRadio, AutoCheck, Other };

std::string KindName(RcKind kind) {
  switch (kind) {
    case RcKind::AutoRadio: return "auto radio button";
    case RcKind::AutoCheck: return "auto check box";
    case RcKind::Other: break;
  }
  return "other control";
}

struct RcControl {
  int id;
  RcKind kind;
  bool group;
};

std::string HostPath(const char* path) {
#ifdef _WIN32
  // Under Wine the source tree is reached through the Z: drive.
  if (path[0] == '/') return std::string("Z:") + path;
#endif
  return path;
}

bool ReadText(const char* path, std::string& text) { return ReadFileBytes(HostPath(path), text); }

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(Upper(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(Upper(word));
  return words;
}

// Splits at commas outside string literals.
std::vector<std::string> Fields(const std::string& s) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : s) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  for (auto& f : fields) f = Trim(f);
  return fields;
}

std::map<std::string, int> ResourceNames() {
  std::map<std::string, int> names;
  std::string text;
  if (!ReadText(PLIX_RESOURCE_H_PATH, text)) return names;
  std::istringstream lines(text);
  std::string directive, name;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int value = 0;
    if (words >> directive >> name >> value && directive == "#define") names[name] = value;
  }
  return names;
}

// The controls of the dialog template, in tab order: every statement of a
// known control keyword, joined across lines that end in ',' or '|'.
std::vector<RcControl> RcControls(const std::string& rc) {
  static const std::set<std::string> kWithText = {
      "CONTROL", "AUTORADIOBUTTON", "RADIOBUTTON", "AUTOCHECKBOX", "CHECKBOX", "AUTO3STATE",
      "STATE3", "PUSHBUTTON", "DEFPUSHBUTTON", "PUSHBOX", "GROUPBOX", "LTEXT", "RTEXT",
      "CTEXT", "ICON"};
  static const std::set<std::string> kWithoutText = {"EDITTEXT", "COMBOBOX", "LISTBOX",
                                                     "SCROLLBAR"};
  const std::map<std::string, int> names = ResourceNames();

  std::vector<std::string> statements;
  std::istringstream lines(rc);
  std::string line;
  bool continues = false;
  while (std::getline(lines, line)) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (!quoted && line.compare(i, 2, "//") == 0) {
        line.resize(i);
        break;
      }
    }
    line = Trim(line);
    if (continues && !statements.empty()) {
      statements.back() += " " + line;
    } else {
      statements.push_back(line);
    }
    continues = !line.empty() && (line.back() == ',' || line.back() == '|');
  }

  std::vector<RcControl> controls;
  for (const std::string& statement : statements) {
    size_t end = 0;
    while (end < statement.size() &&
           (std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_')) {
      ++end;
    }
    const std::string keyword = Upper(statement.substr(0, end));
    const bool withText = kWithText.count(keyword) != 0;
    if (!withText && !kWithoutText.count(keyword)) continue;
    const std::vector<std::string> fields = Fields(statement.substr(end));
    const size_t idField = withText ? 1 : 0;
    if (fields.size() <= idField) continue;

    RcControl control{-1, RcKind::Other, false};
    const std::string& idText = fields[idField];
    if (auto named = names.find(idText); named != names.end()) {
      control.id = named->second;
    } else {
      try {
        control.id = std::stoi(idText, nullptr, 0);
      } catch (...) {
      }
    }

    std::vector<std::string> style;  // the words of the style fields
    const size_t styleFrom = keyword == "CONTROL" ? 3 : idField + 5;
    for (size_t i = styleFrom; i < fields.size(); ++i) {
      if (keyword == "CONTROL" && i > 3) break;  // later fields: position, ex-style
      for (auto& w : Words(fields[i])) style.push_back(w);
    }
    auto has = [&](const char* word) {
      for (size_t i = 0; i < style.size(); ++i) {
        if (style[i] == word && (i == 0 || style[i - 1] != "NOT")) return true;
      }
      return false;
    };
    auto negated = [&](const char* word) {
      for (size_t i = 1; i < style.size(); ++i) {
        if (style[i] == word && style[i - 1] == "NOT") return true;
      }
      return false;
    };

    if (keyword == "AUTORADIOBUTTON") control.kind = RcKind::AutoRadio;
    if (keyword == "AUTOCHECKBOX") control.kind = RcKind::AutoCheck;
    if (keyword == "CONTROL" && fields.size() > 3 && Upper(Trim(fields[2])) == "\"BUTTON\"") {
      if (has("BS_AUTORADIOBUTTON")) control.kind = RcKind::AutoRadio;
      if (has("BS_AUTOCHECKBOX")) control.kind = RcKind::AutoCheck;
    }
    const bool textStatic = keyword == "LTEXT" || keyword == "RTEXT" || keyword == "CTEXT";
    control.group = has("WS_GROUP") || (textStatic && !negated("WS_GROUP"));
    controls.push_back(control);
  }
  return controls;
}

TEST(SettingCatalogueTable, MatchesTheDialogTemplate) {
  std::string rc;
  ASSERT_TRUE(ReadText(PLIX_RC_PATH, rc)) << "cannot read " << HostPath(PLIX_RC_PATH);
  const std::vector<RcControl> controls = RcControls(rc);

  // Auto-radio groups: each starts at a WS_GROUP control (or the first one).
  std::map<int, int> groupOf;
  std::map<int, std::set<int>> radiosIn;
  std::vector<int> groupAt;
  int group = 0;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (i > 0 && controls[i].group) ++group;
    groupAt.push_back(group);
    groupOf[controls[i].id] = group;
    if (controls[i].kind == RcKind::AutoRadio) radiosIn[group].insert(controls[i].id);
  }

  for (const SettingRow& row : SettingCatalogue()) {
    SCOPED_TRACE(row.key);
    const RcKind want = row.kind == SettingKind::Radio ? RcKind::AutoRadio : RcKind::AutoCheck;
    std::set<int> rowIds;
    for (int i = 0; i < row.buttonCount; ++i) {
      const int id = row.buttons[i].id;
      rowIds.insert(id);
      const auto n = std::count_if(controls.begin(), controls.end(),
                                   [&](const RcControl& c) { return c.id == id; });
      if (n != 1) {
        ADD_FAILURE() << "the template declares id " << id << " " << n << " times";
        continue;
      }
      const auto it = std::find_if(controls.begin(), controls.end(),
                                   [&](const RcControl& c) { return c.id == id; });
      EXPECT_EQ(KindName(it->kind), KindName(want)) << "id " << id;
    }
    // Clicking one of the row's buttons clears exactly the row's others.
    if (row.kind == SettingKind::Radio) {
      EXPECT_EQ(radiosIn[groupOf[row.buttons[0].id]], rowIds) << "radio group differs";
      // The arrow keys walk the whole group: a group box or check box in it
      // would take the focus, and an arrow on a check box would check one of
      // these buttons.
      for (size_t i = 0; i < controls.size(); ++i) {
        if (groupAt[i] != groupOf[row.buttons[0].id]) continue;
        EXPECT_EQ(rowIds.count(controls[i].id), 1u) << "control " << i << " (id " << controls[i].id << ") is in the group";
      }
    }
  }
}

// --- the archive rows' load order --------------------------------------------

// Setting the header box writes the data check, as a handler reacting to
// the box may: only a load that read both first shows the file's value.
class HeaderBoxWrites : public FakeButtons {
 public:
  explicit HeaderBoxWrites(const std::string& path) : path_(path) {}
  void CheckDlgButton(int id, unsigned state) override {
    FakeButtons::CheckDlgButton(id, state);
    if (id == IDC_PACK_HEADER_CHECK) CfgWriteString("SYSTEM_INFO", "PACK_DATA_CHECK", "0", path_.c_str());
  }

 private:
  std::string path_;
};

TEST_F(CatalogueTest, BothArchiveChecksAreReadBeforeEitherBoxIsSet) {
  ASSERT_TRUE(WriteFileBytes(file_, Crlf({"[SYSTEM_INFO]", "PACK_HEADER_CHECK=1", "PACK_DATA_CHECK=1"})));
  HeaderBoxWrites buttons(path_);
  LoadSettings(buttons, path_.c_str(), loaded_);
  EXPECT_EQ(buttons.IsDlgButtonChecked(IDC_PACK_DATA_CHECK), 1u);
}

}  // namespace
