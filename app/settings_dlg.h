// CSettingsDlg: the tool's one dialog (template IDD_SETTINGS). It shows and
// collects; its settings session (app/settings_session.h) opens plix.cfg,
// puts the settings on the buttons, applies the changed ones once per run,
// and saves the file when the window is destroyed, however it was closed, or
// earlier when Windows ends the session (which ends the process without
// destroying any window). Enter does nothing; Esc, the close box and the exit
// button close it. A failed save is kept for the application to report once
// the dialog is gone.
#pragma once

#include "app/catalogue.h"
#include "app/settings_session.h"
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
  bool SaveFailed() const { return session.SaveFailed(); }
  // Tells the player, in a message box naming the file, that it could not
  // be saved. For the application to call once the dialog is gone.
  void ReportSaveFailure() const;

 protected:
  const MessageMap& GetMessageMap() const override;
  void DoDataExchange(CDataExchange& dx) override;
  // Opens the session, shows what it loaded and the status. True.
  bool OnInitDialog() override;
  // Enter must not close the dialog.
  void OnOK() override {}

  // Button IDC_APPLY: disables itself for the rest of the run, hands the
  // changed settings to the session, and says so.
  void OnApply();
  // Button IDC_EXIT: closes the dialog as the close box does.
  void OnExit();
  // The session saves the file here, unless the end of the Windows session
  // had it saved already.
  void OnDestroy();
  // The tips timer (set at init): adds the buttons' tooltips.
  LRESULT OnTimer(WPARAM timer, LPARAM);
  // The session may end: the tool has nothing to ask.
  LRESULT OnQueryEndSession(WPARAM, LPARAM);
  // ending (wParam) true: the session saves now, before the process is
  // ended, with no message box; the run is over, so apply is disabled.
  // false (the end was cancelled): nothing happens.
  LRESULT OnEndSession(WPARAM ending, LPARAM);
  // The window menu's restore item: the defaults on the buttons and the
  // status line, nothing written. Every other command is the system's.
  LRESULT OnSysCommand(WPARAM command, LPARAM);
  // Paints the icon when the dialog is minimised.
  void OnPaint();
  HICON OnQueryDragIcon();

 private:
  // Greys the restore item with it: after an apply, or without a loaded
  // file, no restore could reach the file.
  void DisableApply();
  // The separator and the restore item at the end of the window menu.
  void AddRestoreItem();

  CButton applyButton;
  SettingsSession session;
  HICON icon;
};
