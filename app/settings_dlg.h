// CSettingsDlg: the tool's one dialog (template IDD_SETTINGS). It finds
// plix.cfg (the current directory first, then the exe's own), loads the
// twelve settings into its buttons through the catalogue, applies the changed
// ones once per run, and has the store write the file when its window is
// destroyed, however it was closed. Enter does nothing; Esc, the close box
// and the exit button close it.
#pragma once

#include "app/catalogue.h"
#include "winframe/button.h"
#include "winframe/dialog.h"

class CSettingsDlg : public CDialog, public SettingControls {
 public:
  // parent: the owner window, or null. Loads the icon IDR_MAINFRAME.
  explicit CSettingsDlg(CWnd* parent);
  ~CSettingsDlg() override = default;

  // The catalogue's control operations on the dialog's real buttons.
  void CheckDlgButton(int id, unsigned state) override { CDialog::CheckDlgButton(id, state); }
  unsigned IsDlgButtonChecked(int id) const override { return CDialog::IsDlgButtonChecked(id); }
  int GetCheckedRadioButton(int firstId, int lastId) const override {
    return CDialog::GetCheckedRadioButton(firstId, lastId);
  }

 protected:
  const MessageMap& GetMessageMap() const override;
  void DoDataExchange(CDataExchange& dx) override;
  // Resets the store, finds and loads the file, and shows the status. True.
  bool OnInitDialog() override;
  // Enter must not close the dialog.
  void OnOK() override {}

  // Button IDC_APPLY: disables itself for the rest of the run, writes the
  // changed settings into the store's cache, and says so.
  void OnApply();
  // Button IDC_EXIT: closes the dialog as the close box does.
  void OnExit();
  // Flushes the store: the file is written here, and only here. A failed
  // write of a loaded file is reported in a message box.
  void OnDestroy();
  // Paints the icon when the dialog is minimised.
  void OnPaint();
  HICON OnQueryDragIcon();

  // Run the catalogue over cfgPath with the dialog's buttons.
  void LoadSettings();
  void ApplyChanges();

 private:
  static constexpr int kPathRoom = 2048;

  void DisableApply();
  // Sets baseDir and cfgPath; false when no plix.cfg was found.
  bool LocateConfig();

  CButton applyButton;
  bool fileFound = false;
  char baseDir[kPathRoom] = {};  // UTF-8, ends in '\'
  char cfgPath[kPathRoom] = {};  // UTF-8: baseDir + "plix.cfg"
  LoadedValues loaded = {};
  HICON icon;
};
