#include "app/settings_dlg.h"

#include <string>

#include "app/button_tips.h"
#include "app/resource.h"
#include "app/ui_text.h"
#include "winframe/module.h"

namespace {

// Fires once, after the dialog's first paint: the tooltips wait for it.
constexpr UINT_PTR kTipsTimer = 1;

// Status text textId (IDS_STATUS_*) of the shown language on the status line.
void ShowStatus(CWnd& dialog, int textId) {
  dialog.SetDlgItemTextW(IDC_STATUS, UiString(textId).c_str());
}

// Sets the button's check mark (and a radio button's tab stop with it),
// leaving every other button as it is. An automatic radio button checked
// by BM_SETCHECK unchecks the rest of its group, and finding the group
// walks the dialog's whole control list once per button of the group:
// under Wine a server round trip per control, ~4 ms a button, most of what
// loading the settings cost at start-up. Checked as a plain radio button it
// moves only its own check mark and tab stop.
void SetCheckWithoutGroupWalk(HWND button, unsigned state) {
  const LONG style = ::GetWindowLongW(button, GWL_STYLE);
  if ((style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) {
    ::SendMessageW(button, BM_SETCHECK, state, 0);
    return;
  }
  const WPARAM buttonStyle = static_cast<WPARAM>(style & 0xFFFF);
  ::SendMessageW(button, BM_SETSTYLE, (buttonStyle & ~BS_TYPEMASK) | BS_RADIOBUTTON, FALSE);
  ::SendMessageW(button, BM_SETCHECK, state, 0);
  ::SendMessageW(button, BM_SETSTYLE, buttonStyle, FALSE);
}

}  // namespace

CSettingsDlg::CSettingsDlg(CWnd* parent)
    : CDialog(IDD_SETTINGS, parent, UiResourceLanguage()), icon(LoadIconResource(IDR_MAINFRAME)) {}

const MessageMap& CSettingsDlg::GetMessageMap() const {
  static const MessageEntry entries[] = {
      OnMessage<&CSettingsDlg::OnPaint>(WM_PAINT),
      OnMessage<&CSettingsDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
      OnMessage<&CSettingsDlg::OnDestroy>(WM_DESTROY),
      OnMessage<&CSettingsDlg::OnTimer>(WM_TIMER),
      OnClicked<&CSettingsDlg::OnApply>(IDC_APPLY),
      OnClicked<&CSettingsDlg::OnExit>(IDC_EXIT),
      OnMessage<&CSettingsDlg::OnQueryEndSession>(WM_QUERYENDSESSION),
      OnMessage<&CSettingsDlg::OnEndSession>(WM_ENDSESSION),
      OnMessage<&CSettingsDlg::OnSysCommand>(WM_SYSCOMMAND),
  };
  static const MessageMap map{entries, sizeof entries / sizeof entries[0]};
  return map;
}

void CSettingsDlg::DoDataExchange(CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_APPLY, applyButton);
}

bool CSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadSmallIconResource(IDR_MAINFRAME)));
  // No tip shows before the pointer has rested on a button, so the tips
  // need not delay the dialog: a timer's message comes only after every
  // paint the thread has pending.
  ::SetTimer(Handle(), kTipsTimer, USER_TIMER_MINIMUM, nullptr);

  AddRestoreItem();

  switch (session.Open()) {
    case SettingsSession::Opened::kMissing:
      DisableApply();
      ShowStatus(*this, IDS_STATUS_MISSING);
      break;
    case SettingsSession::Opened::kUnreadable:
      DisableApply();
      ShowStatus(*this, IDS_STATUS_UNREADABLE);
      break;
    case SettingsSession::Opened::kLoaded:
      session.ShowLoaded(*this);
      ShowStatus(*this, IDS_STATUS_LOADED);
      break;
  }
  return true;
}

void CSettingsDlg::DisableApply() {
  applyButton.ModifyStyle(0, WS_DISABLED);
  InvalidateRgn(nullptr, false);
  if (HMENU menu = ::GetSystemMenu(Handle(), FALSE)) {
    ::EnableMenuItem(menu, IDM_RESTORE_DEFAULTS, MF_BYCOMMAND | MF_GRAYED);
  }
}

void CSettingsDlg::AddRestoreItem() {
  HMENU menu = ::GetSystemMenu(Handle(), FALSE);
  if (!menu) return;
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, MF_STRING, IDM_RESTORE_DEFAULTS, UiString(IDS_MENU_RESTORE_DEFAULTS).c_str());
}

LRESULT CSettingsDlg::OnSysCommand(WPARAM command, LPARAM) {
  if ((command & 0xFFF0) != IDM_RESTORE_DEFAULTS) {
    Default();
    return 0;
  }
  // As for apply: a command sent while the item is greyed changes nothing.
  if (applyButton.GetStyle() & WS_DISABLED) return 0;
  session.ShowDefaults(*this);
  ShowStatus(*this, IDS_STATUS_RESTORED);
  return 0;
}

void CSettingsDlg::OnApply() {
  // Only a click on the enabled button applies: a command sent while it is
  // disabled must not write into a file that was never loaded.
  if (applyButton.GetStyle() & WS_DISABLED) return;
  DisableApply();
  session.ApplyShown(*this);
  ShowStatus(*this, IDS_STATUS_APPLIED);
}

void CSettingsDlg::OnExit() { PostMessageW(WM_CLOSE); }

void CSettingsDlg::OnDestroy() {
  CDialog::OnDestroy();
  session.Save();
}

LRESULT CSettingsDlg::OnTimer(WPARAM timer, LPARAM) {
  if (timer == kTipsTimer) {
    ::KillTimer(Handle(), kTipsTimer);
    AddButtonTips(Handle());
  }
  return 0;
}

LRESULT CSettingsDlg::OnQueryEndSession(WPARAM, LPARAM) { return TRUE; }

LRESULT CSettingsDlg::OnEndSession(WPARAM ending, LPARAM) {
  if (ending) {
    session.Save();
    DisableApply();
  }
  return 0;
}

void CSettingsDlg::ReportSaveFailure() const {
  std::wstring text = UiString(IDS_SAVE_FAILED) + L"\n" + session.FilePath();
  const std::wstring reason = session.SaveFailureReason();
  if (!reason.empty()) text += L"\n" + reason;
  // No owner: the dialog is gone.
  ::MessageBoxW(nullptr, text.c_str(), UiString(IDS_SAVE_FAILED_TITLE).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void CSettingsDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(Handle(), &paint);
  SendMessageW(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  ::DrawIcon(dc, x, y, icon);
  ::EndPaint(Handle(), &paint);
}

HICON CSettingsDlg::OnQueryDragIcon() { return icon; }

// Leaving the rest of a radio group alone is right because the catalogue
// names every button it changes: the load checks one button per group of
// a dialog whose buttons all start unchecked, and a restore sets each
// button of a group (catalogue.h).
void CSettingsDlg::CheckDlgButton(int id, unsigned state) {
  SetCheckWithoutGroupWalk(::GetDlgItem(Handle(), id), state);
}
