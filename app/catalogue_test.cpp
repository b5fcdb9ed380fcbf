#include "app/catalogue.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/resource.h"
#include "cfgstore/profile.h"
#include "textutil/format.h"
#include "tests/setting_files.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// The dialog's auto-radio groups: the catalogue's radio rows (the template
// is checked against them in language_resources_test.cpp).
const std::vector<std::vector<int>>& RadioGroups() {
  static const std::vector<std::vector<int>> groups = [] {
    std::vector<std::vector<int>> all;
    for (const SettingRow& row : SettingCatalogue()) {
      if (row.kind != SettingKind::Radio) continue;
      all.emplace_back();
      for (int i = 0; i < row.buttonCount; ++i) all.back().push_back(row.buttons[i].id);
    }
    return all;
  }();
  return groups;
}

bool IsSettingButton(int id) {
  for (const SettingRow& row : SettingCatalogue()) {
    for (int i = 0; i < row.buttonCount; ++i) {
      if (row.buttons[i].id == id) return true;
    }
  }
  return false;
}

const std::vector<int>* GroupOf(int id) {
  for (const auto& group : RadioGroups()) {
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

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// lines with the line starting with key + "=" made key=value.
std::vector<std::string> With(std::vector<std::string> lines, const std::string& key, int value) {
  for (std::string& line : lines)
    if (line.rfind(key + "=", 0) == 0) line = key + "=" + std::to_string(value);
  return lines;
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

// A case names the rows its file sets, by key: the folded value each must
// load as and the buttons that must show it. Every row it does not name
// loads its missing-key value and shows that value's button.
struct LoadCase {
  const char* name;
  std::vector<std::string> file;
  std::map<std::string, int> loaded;
  std::set<int> checked;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public CatalogueTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, FoldsAndChecksTheButtons) {
  const LoadCase& c = GetParam();
  LoadedValues expected;
  std::set<int> checked = c.checked;
  for (const SettingRow& row : SettingCatalogue()) {
    const auto named = c.loaded.find(row.key);
    expected.push_back(named != c.loaded.end() ? named->second : row.missingValue);
    if (named != c.loaded.end()) continue;
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == row.missingValue) checked.insert(row.buttons[i].id);
  }
  for (const auto& named : c.loaded) {
    const bool known = std::any_of(SettingCatalogue().begin(), SettingCatalogue().end(),
                                   [&](const SettingRow& row) { return named.first == row.key; });
    EXPECT_TRUE(known) << "the case names " << named.first << ", a key of no row";
  }
  Load(Crlf(c.file));
  EXPECT_EQ(loaded_, expected);
  EXPECT_EQ(buttons_.Checked(), checked);
}

const LoadCase kLoadCases[] = {
    {"EmptyFileShowsMissingKeyValues", {}, {}, {}},
    {"OutOfRangeNumbersFold",
     {"[WINDOW_STATUS]", "WINDOW_MODE=3", "DRAW_BLT_MODE=2",
      "[SYSTEM_INFO]", "WINDOW_POS_SAVE=7", "PACK_HEADER_CHECK=0", "PACK_DATA_CHECK=0x10",
      "[SOUND_INFO]", "SOUND_QUALITY=-1", "DIRECT_SOUND_USE=0", "SOUND_BUFFER=2",
      "SOUND_STREAM=0",
      "[RESOLVING_POWER_INFO]", "RESOLVING_POWER_MODE=-5", "RESOLVING_ZOOM_MODE=5",
      "RESOLVING_ZOOM_SURFACE=0"},
     {{"WINDOW_MODE", 1}, {"WINDOW_POS_SAVE", 1}, {"SOUND_QUALITY", 1}, {"DIRECT_SOUND_USE", 0},
      {"SOUND_BUFFER", 1}, {"SOUND_STREAM", 0}, {"RESOLVING_POWER_MODE", 1}, {"RESOLVING_ZOOM_MODE", 0},
      {"RESOLVING_ZOOM_SURFACE", 0}, {"PACK_HEADER_CHECK", 0}, {"PACK_DATA_CHECK", 1}, {"DRAW_BLT_MODE", 1}},
     {IDC_FULLSCREEN, IDC_POS_KEEP, IDC_QUALITY_HIGH, IDC_DSOUND_OFF, IDC_BUFFER_DOUBLE, IDC_STREAM_OFF,
      IDC_KEEP_RESOLUTION, IDC_ZOOM_HARDWARE, IDC_PACK_DATA_CHECK, IDC_DIRECTDRAW}},
    {"NegativeWindowModeIsFullScreen",
     {"[WINDOW_STATUS]", "WINDOW_MODE=-1", "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=2"},
     {{"WINDOW_MODE", 1}, {"RESOLVING_ZOOM_MODE", 2}},
     {IDC_FULLSCREEN, IDC_ZOOM_NEAREST}},
    {"ZoomModeOneAndEmptyStreamValue",
     {"[SOUND_INFO]", "SOUND_QUALITY=1", "SOUND_STREAM=",
      "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=1", "RESOLVING_POWER_MODE=1"},
     {{"SOUND_QUALITY", 1}, {"SOUND_STREAM", 1}, {"RESOLVING_ZOOM_MODE", 1}, {"RESOLVING_POWER_MODE", 1}},
     {IDC_QUALITY_HIGH, IDC_STREAM_ON, IDC_ZOOM_LINEAR, IDC_KEEP_RESOLUTION}},
    {"NegativeZoomModeIsHardware",
     {"[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=-1"},
     {{"RESOLVING_ZOOM_MODE", 0}},
     {IDC_ZOOM_HARDWARE}},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- applying --------------------------------------------------------------

struct ApplyCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<int> clicks;
  std::vector<std::string> after;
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
  // Every radio row of the case unchecked: four loaded away from their
  // first button, three at it. A row it does not name keeps its load.
  for (int first : {IDC_WINDOWED, IDC_POS_CENTRE, IDC_QUALITY_STANDARD, IDC_DSOUND_USE, IDC_BUFFER_BASIC,
                    IDC_STREAM_OFF, IDC_ZOOM_HARDWARE}) {
    for (int id : *GroupOf(first)) buttons_.Set(id, 0);
  }
  buttons_.Set(IDC_DIRECTDRAW, 2);
  EXPECT_EQ(ApplyAndFlush(),
            Crlf({"[WINDOW_STATUS]", "DRAW_BLT_MODE=1", "MAP_Y=0", "MAP_X=0", "WINDOW_MODE=0",
                  "[SOUND_INFO]", "DIRECT_SOUND_USE=1", "SOUND_STREAM=0",
                  "[RESOLVING_POWER_INFO]", "RESOLVING_ZOOM_MODE=0"}));
}

// Values that are not one a row, as before any load, say nothing of what
// the file holds: nothing is written.
TEST_F(CatalogueTest, ApplyWithoutLoadedValuesWritesNothing) {
  Load(Crlf({"[SOUND_INFO]", "SOUND_QUALITY=0"}));
  buttons_.Click(IDC_QUALITY_HIGH);
  ApplyChanges(buttons_, path_.c_str(), LoadedValues{});
  EXPECT_TRUE(CfgFlush());
  EXPECT_EQ(ReadBytes(file_), Crlf({"[SOUND_INFO]", "SOUND_QUALITY=0"}));
}

// Whatever a button stores reads back as that button, for every row.
TEST_F(CatalogueTest, EveryChoiceReadsBackAfterItsWrite) {
  const SettingTable rows = SettingCatalogue();
  for (std::size_t i = 0; i < rows.size(); ++i) {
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

// --- restoring the defaults ---------------------------------------------------

// Every setting away from its default, every key present; and every key at
// its default.
const std::vector<std::string> kAwayFromDefaults = EveryKeyAway();
const std::vector<std::string> kAtDefaults = EveryKeyAtDefault();

// The apply rows' shape; the clicks are the player's, before the restore.
using RestoreCase = ApplyCase;

class RestoreTest : public CatalogueTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, ShowsTheDefaultsAndApplyWritesTheDifferences) {
  const RestoreCase& c = GetParam();
  Load(Crlf(c.before));
  for (int id : c.clicks) buttons_.Click(id);
  const std::string unwritten = ReadBytes(file_);
  RestoreDefaults(buttons_);
  const std::vector<int> defaults = DefaultButtons();
  EXPECT_EQ(buttons_.Checked(), std::set<int>(defaults.begin(), defaults.end()));
  EXPECT_TRUE(CfgFlush());
  EXPECT_EQ(ReadBytes(file_), unwritten) << "the restore wrote into the file";
  EXPECT_EQ(ApplyAndFlush(), Crlf(c.after));
}

const RestoreCase kRestoreCases[] = {
    {"EveryRowAwayIsWrittenInPlace", kAwayFromDefaults, {}, kAtDefaults},
    {"AlreadyAtDefaultsWritesNothing", kAtDefaults, {}, kAtDefaults},
    // A radio button the player checked must be unchecked again.
    {"ClicksBeforeTheRestoreAreUndone", kAtDefaults, AwayClicks(), kAtDefaults},
    // Only the rows whose labelled default is not what a missing key reads
    // as are written (memory-stream playback).
    {"EmptyFileGainsTheLabelledDefaults", {}, {}, DefaultsWrittenIntoAnEmptyFile()},
    // -1 is full screen and is written; 5 already shows hardware scaling.
    {"FoldedValues", With(With(kAtDefaults, "WINDOW_MODE", -1), "RESOLVING_ZOOM_MODE", 5), {},
     With(kAtDefaults, "RESOLVING_ZOOM_MODE", 5)},
};

INSTANTIATE_TEST_SUITE_P(Files, RestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
