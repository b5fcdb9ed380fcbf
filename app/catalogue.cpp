#include "app/catalogue.h"

#include <cstddef>
#include <iterator>

#include "app/resource.h"
#include "cfgstore/profile.h"
#include "textutil/format.h"

namespace {

// The table's builders: each field is named where it is given.

// A row's place in the file.
struct Key {
  const char* section;
  const char* key;
};

// What a missing key (or an empty value) reads as.
struct MissingReadsAs {
  int value;
};

// A button that stands for value; a write of that value stores the same
// number unless Storing says otherwise.
struct Button {
  constexpr Button(int id, int value) : button{id, value, value} {}
  constexpr Button Storing(int stored) const {
    Button other = *this;
    other.button.stored = stored;
    return other;
  }
  SettingButton button;
};

// A row as Radio or Box makes it, with modifiers for what only some rows
// have. The table is built at compile time, so a third companion write
// does not compile.
struct Row : SettingRow {
  // A write of the row's key is followed by key = value in its section.
  constexpr Row AlsoWriting(const char* key, int value) const {
    Row other = *this;
    other.companions[other.companionCount++] = {key, value};
    return other;
  }
  // A number no button stands for reads as 0 (not 1).
  constexpr Row UnknownReadsAsZero() const {
    Row other = *this;
    other.folding = SettingFolding::UnknownIsZero;
    return other;
  }
  // The dialog labels another button than the missing key's as the initial
  // setting: a restore follows the label.
  constexpr Row LabelledDefault(int value) const {
    Row other = *this;
    other.defaultValue = value;
    return other;
  }
  // Read together with the next row, before either row's buttons are set.
  constexpr Row ShownWithNext() const {
    Row other = *this;
    other.showWithNext = true;
    return other;
  }
};

// Two or three radio buttons, ids ascending and contiguous.
template <std::size_t N>
constexpr Row Radio(Key where, MissingReadsAs missing, const Button (&buttons)[N]) {
  static_assert(N == 2 || N == 3, "a radio row has two or three buttons");
  Row row{{where.section, where.key, missing.value, missing.value, SettingFolding::NonZeroIsOne,
           SettingKind::Radio, static_cast<int>(N), {}, 0, {}, false}};
  for (std::size_t i = 0; i < N; ++i) row.buttons[i] = buttons[i].button;
  return row;
}

// One check box: checked is 1, unchecked 0.
constexpr Row Box(Key where, MissingReadsAs missing, int id) {
  return {{where.section, where.key, missing.value, missing.value, SettingFolding::NonZeroIsOne,
           SettingKind::CheckBox, 1, {{{id, 1, 1}}}, 0, {}, false}};
}

// Full screen is stored as 3, and leaving or entering it puts the window
// back at the origin.
constexpr SettingRow kRows[] = {
    Radio(Key{"WINDOW_STATUS", "WINDOW_MODE"}, MissingReadsAs{0},
          {Button(IDC_WINDOWED, 0), Button(IDC_FULLSCREEN, 1).Storing(3)})
        .AlsoWriting("MAP_X", 0)
        .AlsoWriting("MAP_Y", 0),
    Radio(Key{"SYSTEM_INFO", "WINDOW_POS_SAVE"}, MissingReadsAs{0},
          {Button(IDC_POS_CENTRE, 0), Button(IDC_POS_KEEP, 1)}),
    Radio(Key{"SOUND_INFO", "SOUND_QUALITY"}, MissingReadsAs{0},
          {Button(IDC_QUALITY_STANDARD, 0), Button(IDC_QUALITY_HIGH, 1)}),
    Radio(Key{"SOUND_INFO", "DIRECT_SOUND_USE"}, MissingReadsAs{1},
          {Button(IDC_DSOUND_USE, 1), Button(IDC_DSOUND_OFF, 0)}),
    Radio(Key{"SOUND_INFO", "SOUND_BUFFER"}, MissingReadsAs{0},
          {Button(IDC_BUFFER_BASIC, 0), Button(IDC_BUFFER_DOUBLE, 1)}),
    Radio(Key{"SOUND_INFO", "SOUND_STREAM"}, MissingReadsAs{1},
          {Button(IDC_STREAM_OFF, 0), Button(IDC_STREAM_ON, 1)})
        .LabelledDefault(0),
    Box(Key{"RESOLVING_POWER_INFO", "RESOLVING_POWER_MODE"}, MissingReadsAs{0}, IDC_KEEP_RESOLUTION),
    Radio(Key{"RESOLVING_POWER_INFO", "RESOLVING_ZOOM_MODE"}, MissingReadsAs{0},
          {Button(IDC_ZOOM_HARDWARE, 0), Button(IDC_ZOOM_LINEAR, 1), Button(IDC_ZOOM_NEAREST, 2)})
        .UnknownReadsAsZero(),
    Box(Key{"RESOLVING_POWER_INFO", "RESOLVING_ZOOM_SURFACE"}, MissingReadsAs{1}, IDC_ZOOM_SURFACE),
    // Both archive checks are read before either box is set: the load
    // order these two rows need.
    Box(Key{"SYSTEM_INFO", "PACK_HEADER_CHECK"}, MissingReadsAs{1}, IDC_PACK_HEADER_CHECK).ShownWithNext(),
    Box(Key{"SYSTEM_INFO", "PACK_DATA_CHECK"}, MissingReadsAs{0}, IDC_PACK_DATA_CHECK),
    Box(Key{"WINDOW_STATUS", "DRAW_BLT_MODE"}, MissingReadsAs{0}, IDC_DIRECTDRAW),
};
constexpr int kSettingCount = static_cast<int>(std::size(kRows));

const SettingButton* ButtonForValue(const SettingRow& row, int value) {
  for (int i = 0; i < row.buttonCount; ++i) {
    if (row.buttons[i].value == value) return &row.buttons[i];
  }
  return nullptr;
}

int Fold(const SettingRow& row, int raw) {
  if (row.folding == SettingFolding::NonZeroIsOne) return raw != 0 ? 1 : 0;
  return ButtonForValue(row, raw) != nullptr ? raw : 0;
}

void Show(SettingControls& controls, const SettingRow& row, int value) {
  if (row.kind == SettingKind::CheckBox) {
    controls.CheckDlgButton(row.buttons[0].id, value == 1 ? 1u : 0u);
    return;
  }
  if (const SettingButton* button = ButtonForValue(row, value)) {
    controls.CheckDlgButton(button->id, 1u);
  }
}

int Shown(const SettingControls& controls, const SettingRow& row) {
  if (row.kind == SettingKind::CheckBox) {
    return controls.IsDlgButtonChecked(row.buttons[0].id) != 0 ? 1 : 0;
  }
  const int checked =
      controls.GetCheckedRadioButton(row.buttons[0].id, row.buttons[row.buttonCount - 1].id);
  for (int i = 0; i < row.buttonCount; ++i) {
    if (row.buttons[i].id == checked) return row.buttons[i].value;
  }
  return row.buttons[0].value;
}

void WriteInt(const char* section, const char* key, int value, const char* cfgPath) {
  char text[256];
  FormatText(text, "%d", value);
  CfgWriteString(section, key, text, cfgPath);
}

}  // namespace

SettingTable SettingCatalogue() { return {kRows, std::size(kRows)}; }

void LoadSettings(SettingControls& controls, const char* cfgPath, LoadedValues& loaded) {
  loaded.assign(kSettingCount, 0);
  int firstUnshown = 0;
  for (int i = 0; i < kSettingCount; ++i) {
    const SettingRow& row = kRows[i];
    loaded[i] = Fold(row, CfgReadInt(row.section, row.key, row.missingValue, cfgPath));
    if (row.showWithNext && i + 1 < kSettingCount) continue;
    for (; firstUnshown <= i; ++firstUnshown) {
      Show(controls, kRows[firstUnshown], loaded[firstUnshown]);
    }
  }
}

void RestoreDefaults(SettingControls& controls) {
  for (const SettingRow& row : kRows) {
    if (row.kind == SettingKind::CheckBox) {
      controls.CheckDlgButton(row.buttons[0].id, row.defaultValue == 1 ? 1u : 0u);
      continue;
    }
    for (int i = 0; i < row.buttonCount; ++i) {
      controls.CheckDlgButton(row.buttons[i].id, row.buttons[i].value == row.defaultValue ? 1u : 0u);
    }
  }
}

void ApplyChanges(const SettingControls& controls, const char* cfgPath, const LoadedValues& loaded) {
  if (loaded.size() != static_cast<std::size_t>(kSettingCount)) return;
  for (int i = 0; i < kSettingCount; ++i) {
    const SettingRow& row = kRows[i];
    const int value = Shown(controls, row);
    if (value == loaded[i]) continue;
    const SettingButton* button = ButtonForValue(row, value);
    WriteInt(row.section, row.key, button ? button->stored : value, cfgPath);
    for (int c = 0; c < row.companionCount; ++c) {
      WriteInt(row.section, row.companions[c].key, row.companions[c].value, cfgPath);
    }
  }
}
