#include "app/settings_dlg.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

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

// Status text textId (IDS_STATUS_*) of the shown language on the status line.
void ShowStatus(CWnd& dialog, int textId) {
  dialog.SetDlgItemTextW(IDC_STATUS, UiString(textId).c_str());
}

// A path the system writes through get(buffer, size), which returns the
// length written, or a length not below size when the path did not fit:
// asked again with room enough. Empty when get fails or the path is longer
// than any Windows has (32767 units).
template <class Get>
std::wstring SystemPath(Get get) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = get(&path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    if (length < path.size()) return path.substr(0, length);
    if (path.size() > 32767) return L"";
    path.resize(std::max<std::size_t>(path.size() * 2, length + 1));
  }
}

// UTF-16 to UTF-8; false when text is empty or not valid UTF-16. LocateCfg
// refuses a place too long for its room, so nothing is cut here.
bool ToUtf8(const std::wstring& text, std::string* out) {
  const int size = static_cast<int>(text.size());
  const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0,
                                          nullptr, nullptr);
  if (size == 0 || bytes <= 0) return false;
  out->assign(static_cast<std::size_t>(bytes), '\0');
  return ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, &(*out)[0], bytes, nullptr,
                               nullptr) == bytes;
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
      OnMessage<&CSettingsDlg::OnSysCommand>(WM_SYSCOMMAND),
  };
  static const MessageMap map{entries, sizeof entries / sizeof entries[0]};
  return map;
}

void CSettingsDlg::DoDataExchange(CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_APPLY, applyButton);
}

bool CSettingsDlg::LocateConfig() {
  std::string currentDir, exePath;
  const bool haveCurrent =
      ToUtf8(SystemPath([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }),
             &currentDir);
  const bool haveExe =
      ToUtf8(SystemPath([](wchar_t* buffer, DWORD size) { return ::GetModuleFileNameW(nullptr, buffer, size); }),
             &exePath);
  return LocateCfg(haveCurrent ? currentDir.c_str() : nullptr, haveExe ? exePath.c_str() : nullptr, Exists,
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

  AddRestoreItem();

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
  ::RestoreDefaults(*this);
  ShowStatus(*this, IDS_STATUS_RESTORED);
  return 0;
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

// Leaving the rest of a radio group alone is right because the catalogue
// names every button it changes: the load checks one button per group of
// a dialog whose buttons all start unchecked, and a restore sets each
// button of a group (catalogue.h).
void CSettingsDlg::CheckDlgButton(int id, unsigned state) {
  SetCheckWithoutGroupWalk(::GetDlgItem(Handle(), id), state);
}

void CSettingsDlg::LoadSettings() { ::LoadSettings(*this, cfgPath, loaded); }

void CSettingsDlg::ApplyChanges() { ::ApplyChanges(*this, cfgPath, loaded); }
