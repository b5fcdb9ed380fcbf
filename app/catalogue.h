// The settings the dialog shows, one row each: where each lives in
// plix.cfg, what a missing key means, how a stored number folds into the
// dialog's choices, and which buttons show it. Portable: runs without a
// window.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The three control operations the catalogue needs from the dialog.
class SettingControls {
 public:
  virtual ~SettingControls() = default;
  // Sets button id to checked (1) or unchecked (0); other buttons keep their
  // state.
  virtual void CheckDlgButton(int id, unsigned state) = 0;
  // Non-zero when button id is checked.
  virtual unsigned IsDlgButtonChecked(int id) const = 0;
  // The first checked id in firstId..lastId, or 0 when none is checked.
  virtual int GetCheckedRadioButton(int firstId, int lastId) const = 0;
};

enum class SettingKind {
  Radio,     // two or three buttons, each standing for one value
  CheckBox,  // one box: checked = 1, unchecked = 0
};

// How a number read from the file becomes one of the row's values.
enum class SettingFolding {
  NonZeroIsOne,   // 0 stays 0; anything else (negative too) is 1
  UnknownIsZero,  // a value no button stands for is 0
};

struct SettingButton {
  int id;      // control id (app/resource.h)
  int value;   // the value the button stands for
  int stored;  // what a write of that value puts in the file
};

// A key of the row's section written, with a fixed value, after every write
// of the row's own key.
struct CompanionWrite {
  const char* key;
  int value;
};

struct SettingRow {
  const char* section;
  const char* key;
  int missingValue;  // what a missing key (or empty value) reads as
  // What a restore of the defaults shows: the button the dialog labels as
  // the initial or recommended setting, else the missing-key value.
  int defaultValue;
  SettingFolding folding;
  SettingKind kind;
  int buttonCount;   // radio: 2 or 3, ids ascending and contiguous; box: 1
  std::array<SettingButton, 3> buttons;
  int companionCount;  // 0 to 2
  std::array<CompanionWrite, 2> companions;
  // Read the next row before either row's buttons are set.
  bool showWithNext;
};

// The catalogue's rows, in the order they are loaded and applied.
class SettingTable {
 public:
  constexpr SettingTable(const SettingRow* rows, std::size_t count) : rows_(rows), count_(count) {}
  const SettingRow* begin() const { return rows_; }
  const SettingRow* end() const { return rows_ + count_; }
  std::size_t size() const { return count_; }
  const SettingRow& operator[](std::size_t i) const { return rows_[i]; }

 private:
  const SettingRow* rows_;
  std::size_t count_;
};

SettingTable SettingCatalogue();

// The folded numbers read at load, one a row in the table's order.
using LoadedValues = std::vector<int>;

// Reads every setting of the file at cfgPath (UTF-8) through the store's
// cache, folds it into loaded (one value a row), and checks the button
// standing for it: radio rows check only that button (the others are left
// as they are, unchecked when the dialog opens); check-box rows are set to
// 1 or 0.
void LoadSettings(SettingControls& controls, const char* cfgPath, LoadedValues& loaded);

// Sets every row's buttons to its default value: a radio row's default
// button checked and its others unchecked, a box checked when its default
// is 1. Writes nothing; a later ApplyChanges writes the rows that then
// differ from loaded.
void RestoreDefaults(SettingControls& controls);

// Writes into the store's cache (CfgWriteString, as decimal text) every
// setting whose controls differ from the loaded value: the stored number of
// the button showing it (an unchecked box stores 0), then the row's
// companion writes in order; nothing reaches the disk before CfgFlush. A
// radio row with no button checked shows the value of its first button.
// Loaded values are not updated; loaded that is not one value a row (no
// load) writes nothing.
void ApplyChanges(const SettingControls& controls, const char* cfgPath, const LoadedValues& loaded);
