#include "app/settings_dlg.h"

#include <cstring>
#include <cwchar>

#include "app/button_tips.h"
#include "app/cfg_location.h"
#include "app/resource.h"
#include "app/ui_text.h"
#include "cfgstore/file_access.h"
#include "cfgstore/profile.h"
#include "winframe/module.h"

namespace {

// Fires once, after the dialog's first paint: the tooltips wait for it.
constexpr UINT_PTR kTipsTimer = 1;

// Bytes the current directory may take (NUL included): the backslash and the file
// name still fit after it.
constexpr int kCurrentDirRoom = 1920;

// Status text textId (IDS_STATUS_*) of the shown language on the status line.
void ShowStatus(CWnd& dialog, int textId) {
  dialog.SetDlgItemTextW(IDC_STATUS, UiString(textId).c_str());
}

// UTF-16 to UTF-8 into out (room bytes, NUL included). False when the text
// does not fit or is not valid UTF-16; out is then empty.
bool ToUtf8(const wchar_t* text, char* out, int room) {
  const int written = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, room,
                                            nullptr, nullptr);
  if (written <= 0) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// The current directory in UTF-8. A directory that does not fit counts as
// having no plix.cfg rather than being cut.
bool CurrentDir(char* out) {
  wchar_t wide[kCurrentDirRoom];
  const DWORD length = ::GetCurrentDirectoryW(kCurrentDirRoom, wide);
  if (length == 0 || length >= kCurrentDirRoom) return false;
  return ToUtf8(wide, out, kCurrentDirRoom);
}

// The exe's own path in UTF-8. A truncated module path counts as not found.
bool ExePath(char* out, int room) {
  wchar_t wide[2048];
  const DWORD length = ::GetModuleFileNameW(nullptr, wide, 2048);
  if (length == 0 || length >= 2048) return false;
  return ToUtf8(wide, out, room);
}

// A save cut short by a kill is put right before the file is looked at:
// the dialog runs only while the tool holds its mutex, so no save of
// another copy is under way.
bool Exists(const char* path) {
  RepairSaveLeftovers(path);
  return FileExists(path) != 0;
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
  };
  static const MessageMap map{entries, sizeof entries / sizeof entries[0]};
  return map;
}

void CSettingsDlg::DoDataExchange(CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_APPLY, applyButton);
}

bool CSettingsDlg::LocateConfig() {
  char currentDir[kCurrentDirRoom];
  char exePath[kPathRoom * 3];  // a UTF-16 unit takes up to 3 bytes
  const bool haveCurrent = CurrentDir(currentDir);
  const bool haveExe = ExePath(exePath, sizeof exePath);
  return LocateCfg(haveCurrent ? currentDir : nullptr, haveExe ? exePath : nullptr, Exists,
                   baseDir, cfgPath, kPathRoom);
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

  CfgReset();
  fileFound = LocateConfig();
  if (!fileFound) {
    DisableApply();
    ShowStatus(*this, IDS_STATUS_MISSING);
    return true;
  }
  // Loads the store's cache, so a file that exists but cannot be read is
  // known before any button shows a value it does not hold.
  CfgLoad(cfgPath);
  if (CfgReadFailed()) {
    DisableApply();
    ShowStatus(*this, IDS_STATUS_UNREADABLE);
    return true;
  }
  LoadSettings();
  ShowStatus(*this, IDS_STATUS_LOADED);
  return true;
}

void CSettingsDlg::DisableApply() {
  applyButton.ModifyStyle(0, WS_DISABLED);
  InvalidateRgn(nullptr, false);
}

void CSettingsDlg::OnApply() {
  // Only a click on the enabled button applies: a command sent while it is
  // disabled must not write into a file that was never loaded.
  if (applyButton.GetStyle() & WS_DISABLED) return;
  DisableApply();
  ApplyChanges();
  ShowStatus(*this, IDS_STATUS_APPLIED);
}

void CSettingsDlg::OnExit() { PostMessageW(WM_CLOSE); }

void CSettingsDlg::OnDestroy() {
  CDialog::OnDestroy();
  FlushStore();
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
    FlushStore();
    DisableApply();
  }
  return 0;
}

void CSettingsDlg::FlushStore() {
  if (flushed) return;
  flushed = true;
  // An unreadable file is never replaced; the status line has said so.
  const bool mustWrite = fileFound && !CfgReadFailed();
  saveFailed = !CfgFlush() && mustWrite;
}

void CSettingsDlg::ReportSaveFailure() const {
  wchar_t path[kPathRoom];
  if (::MultiByteToWideChar(CP_UTF8, 0, cfgPath, -1, path, kPathRoom) <= 0) path[0] = L'\0';
  std::wstring text = UiString(IDS_SAVE_FAILED) + L"\n" + path;
  // The system's own reason, so a full disk reads apart from a read-only
  // medium: in the shown language when the system has it.
  if (const DWORD error = LastSaveError()) {
    wchar_t reason[512];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = ::FormatMessageW(flags, nullptr, error, UiResourceLanguage(), reason, 512, nullptr);
    if (length == 0) length = ::FormatMessageW(flags, nullptr, error, 0, reason, 512, nullptr);
    while (length > 0 && (reason[length - 1] == L'\n' || reason[length - 1] == L'\r' || reason[length - 1] == L' ')) {
      --length;
    }
    if (length > 0) text += L"\n" + std::wstring(reason, length);
  }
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

// The catalogue's load is the one caller. Leaving the rest of a radio
// group alone is right only because the load runs once, on a dialog whose
// buttons all start unchecked, checks one button per group and never
// unchecks a radio button (catalogue.h).
void CSettingsDlg::CheckDlgButton(int id, unsigned state) {
  SetCheckWithoutGroupWalk(::GetDlgItem(Handle(), id), state);
}

void CSettingsDlg::LoadSettings() { ::LoadSettings(*this, cfgPath, loaded); }

void CSettingsDlg::ApplyChanges() { ::ApplyChanges(*this, cfgPath, loaded); }
