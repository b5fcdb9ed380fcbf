// CSettingsDlg: the tool's one dialog (template IDD_SETTINGS). It finds
// plix.cfg (the current directory first, then the exe's own), loads the
// twelve settings into its buttons through the catalogue, applies the changed
// ones once per run, and has the store write the file when its window is
// destroyed, however it was closed, or earlier when Windows ends the session
// (which ends the process without destroying any window). Enter does
// nothing; Esc, the close box and the exit button close it. A failed save is
// kept for the application to report once the dialog is gone.
#pragma once

#include "app/catalogue.h"
#include "winframe/button.h"
#include "winframe/dialog.h"

class CSettingsDlg : public CDialog, public SettingControls {
 public:
  // parent: the owner window, or null. Loads the icon IDR_MAINFRAME.
  explicit CSettingsDlg(CWnd* parent);
  ~CSettingsDlg() override = default;

  // The catalogue's control operations on the dialog's real buttons. The
  // check leaves the rest of a radio group alone (settings_dlg.cpp).
  void CheckDlgButton(int id, unsigned state) override;
  unsigned IsDlgButtonChecked(int id) const override { return CDialog::IsDlgButtonChecked(id); }
  int GetCheckedRadioButton(int firstId, int lastId) const override {
    return CDialog::GetCheckedRadioButton(firstId, lastId);
  }

  // After the dialog has ended: whether writing a loaded file failed.
  bool SaveFailed() const { return saveFailed; }
  // Tells the player, in a message box naming the file, that it could not
  // be saved. For the application to call once the dialog is gone.
  void ReportSaveFailure() const;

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
  // Flushes the store (FlushStore): the file is written here, unless the
  // end of the session wrote it already.
  void OnDestroy();
  // The tips timer (set at init): adds the buttons' tooltips.
  LRESULT OnTimer(WPARAM timer, LPARAM);
  // The session may end: the tool has nothing to ask.
  LRESULT OnQueryEndSession(WPARAM, LPARAM);
  // ending (wParam) true: flushes the store now, before the process is
  // ended, with no message box; the run is over, so apply is disabled.
  // false (the end was cancelled): nothing happens.
  LRESULT OnEndSession(WPARAM ending, LPARAM);
  // The window menu's restore item: the defaults on the buttons and the
  // status line, nothing written. Every other command is the system's.
  LRESULT OnSysCommand(WPARAM command, LPARAM);
  // Paints the icon when the dialog is minimised.
  void OnPaint();
  HICON OnQueryDragIcon();

  // Run the catalogue over cfgPath with the dialog's buttons.
  void LoadSettings();
  void ApplyChanges();

 private:
  static constexpr int kPathRoom = 2048;

  // Greys the restore item with it: after an apply, or without a loaded
  // file, no restore could reach the file.
  void DisableApply();
  // The separator and the restore item at the end of the window menu.
  void AddRestoreItem();
  // Has the store write the file, once per run; keeps a failure of a file
  // that was loaded (a missing or unreadable one is never written).
  void FlushStore();
  // Sets baseDir and cfgPath; false when no plix.cfg was found.
  bool LocateConfig();

  CButton applyButton;
  bool fileFound = false;
  char baseDir[kPathRoom] = {};  // UTF-8, ends in '\'
  char cfgPath[kPathRoom] = {};  // UTF-8: baseDir + "plix.cfg"
  LoadedValues loaded = {};
  HICON icon;
  bool flushed = false;
  bool saveFailed = false;
};
