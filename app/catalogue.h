// The twelve settings the dialog shows: where each lives in plix.cfg, what a
// missing key means, how a stored number folds into the dialog's choices,
// and which buttons show it. Portable: runs without a window.
#pragma once

#include <array>

// The three control operations the catalogue needs from the dialog.
class SettingControls {
 public:
  virtual ~SettingControls() = default;
  virtual void CheckDlgButton(int id, unsigned state) = 0;
  virtual unsigned IsDlgButtonChecked(int id) const = 0;
  virtual int GetCheckedRadioButton(int firstId, int lastId) const = 0;
};

// The folded numbers read at load, in the table's row order.
using LoadedValues = std::array<int, 12>;

// Reads every setting of the file at cfgPath (UTF-8) and checks its buttons.
void LoadSettings(SettingControls& controls, const char* cfgPath, LoadedValues& loaded);

// Writes into the store's cache every setting whose controls differ from the
// loaded value.
void ApplyChanges(const SettingControls& controls, const char* cfgPath, const LoadedValues& loaded);
