#include "app/catalogue.h"

#include "app/resource.h"
#include "cfgstore/profile.h"
#include "textutil/format.h"

namespace {

using K = SettingKind;
using F = SettingFolding;

// Full screen is stored as 3, and leaving or entering it puts the window
// back at the origin.
const std::array<SettingRow, kSettingCount> kRows = {{
    {"WINDOW_STATUS", "WINDOW_MODE", 0, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_WINDOWED, 0, 0}, {IDC_FULLSCREEN, 1, 3}}}, 2, {{{"MAP_X", 0}, {"MAP_Y", 0}}}, false},
    {"SYSTEM_INFO", "WINDOW_POS_SAVE", 0, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_POS_CENTRE, 0, 0}, {IDC_POS_KEEP, 1, 1}}}, 0, {}, false},
    {"SOUND_INFO", "SOUND_QUALITY", 0, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_QUALITY_STANDARD, 0, 0}, {IDC_QUALITY_HIGH, 1, 1}}}, 0, {}, false},
    {"SOUND_INFO", "DIRECT_SOUND_USE", 1, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_DSOUND_USE, 1, 1}, {IDC_DSOUND_OFF, 0, 0}}}, 0, {}, false},
    {"SOUND_INFO", "SOUND_BUFFER", 0, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_BUFFER_BASIC, 0, 0}, {IDC_BUFFER_DOUBLE, 1, 1}}}, 0, {}, false},
    {"SOUND_INFO", "SOUND_STREAM", 1, F::NonZeroIsOne, K::Radio, 2,
     {{{IDC_STREAM_OFF, 0, 0}, {IDC_STREAM_ON, 1, 1}}}, 0, {}, false},
    {"RESOLVING_POWER_INFO", "RESOLVING_POWER_MODE", 0, F::NonZeroIsOne, K::CheckBox, 1,
     {{{IDC_KEEP_RESOLUTION, 1, 1}}}, 0, {}, false},
    {"RESOLVING_POWER_INFO", "RESOLVING_ZOOM_MODE", 0, F::UnknownIsZero, K::Radio, 3,
     {{{IDC_ZOOM_HARDWARE, 0, 0}, {IDC_ZOOM_LINEAR, 1, 1}, {IDC_ZOOM_NEAREST, 2, 2}}}, 0, {},
     false},
    {"RESOLVING_POWER_INFO", "RESOLVING_ZOOM_SURFACE", 1, F::NonZeroIsOne, K::CheckBox, 1,
     {{{IDC_ZOOM_SURFACE, 1, 1}}}, 0, {}, false},
    {"SYSTEM_INFO", "PACK_HEADER_CHECK", 1, F::NonZeroIsOne, K::CheckBox, 1,
     {{{IDC_PACK_HEADER_CHECK, 1, 1}}}, 0, {}, true},
    {"SYSTEM_INFO", "PACK_DATA_CHECK", 0, F::NonZeroIsOne, K::CheckBox, 1,
     {{{IDC_PACK_DATA_CHECK, 1, 1}}}, 0, {}, false},
    {"WINDOW_STATUS", "DRAW_BLT_MODE", 0, F::NonZeroIsOne, K::CheckBox, 1,
     {{{IDC_DIRECTDRAW, 1, 1}}}, 0, {}, false},
}};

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

const std::array<SettingRow, kSettingCount>& SettingCatalogue() { return kRows; }

void LoadSettings(SettingControls& controls, const char* cfgPath, LoadedValues& loaded) {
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

void ApplyChanges(const SettingControls& controls, const char* cfgPath, const LoadedValues& loaded) {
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
