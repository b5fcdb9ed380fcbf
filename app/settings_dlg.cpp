#include "app/settings_dlg.h"

#include <cstring>
#include <cwchar>

#include "app/resource.h"
#include "cfgstore/file_access.h"
#include "cfgstore/profile.h"
#include "winframe/module.h"

namespace {

constexpr char kCfgName[] = "plix.cfg";
constexpr int kCfgNameLength = sizeof kCfgName - 1;
// Bytes the current directory may take (NUL included): the backslash and the file
// name still fit after it.
constexpr int kCurrentDirRoom = 1920;

constexpr wchar_t kStatusLoaded[] = L"設定後、適応ボタンを押して下さい。";
constexpr wchar_t kStatusMissing[] = L"設定ファイルが存在しません！";
constexpr wchar_t kStatusUnreadable[] = L"設定ファイルを読み込めません！";
constexpr wchar_t kStatusApplied[] = L"設定を変更しました。";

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

// The current directory with a trailing '\', in UTF-8. A directory that does
// not fit counts as having no plix.cfg rather than being cut.
bool CurrentDir(char* out) {
  wchar_t wide[kCurrentDirRoom];
  const DWORD length = ::GetCurrentDirectoryW(kCurrentDirRoom, wide);
  if (length == 0 || length >= kCurrentDirRoom) return false;
  if (!ToUtf8(wide, out, kCurrentDirRoom)) return false;
  const std::size_t used = std::strlen(out);
  if (used == 0 || out[used - 1] != '\\') std::strcat(out, "\\");
  return true;
}

// The exe's directory with its trailing '\', in UTF-8, leaving room for the
// file name after it. A truncated module path counts as not found.
bool ExeDir(char* out, int room) {
  wchar_t wide[2048];
  const DWORD length = ::GetModuleFileNameW(nullptr, wide, 2048);
  if (length == 0 || length >= 2048) return false;
  if (wchar_t* slash = std::wcsrchr(wide, L'\\')) slash[1] = L'\0';
  return ToUtf8(wide, out, room - kCfgNameLength);
}

}  // namespace

CSettingsDlg::CSettingsDlg(CWnd* parent)
    : CDialog(IDD_SETTINGS, parent), icon(LoadIconResource(IDR_MAINFRAME)) {}

const MessageMap& CSettingsDlg::GetMessageMap() const {
  static const MessageEntry entries[] = {
      OnMessage(WM_PAINT, &CSettingsDlg::OnPaint),
      OnDragIcon(&CSettingsDlg::OnQueryDragIcon),
      OnMessage(WM_DESTROY, &CSettingsDlg::OnDestroy),
      OnClicked(IDC_APPLY, &CSettingsDlg::OnApply),
      OnClicked(IDC_EXIT, &CSettingsDlg::OnExit),
      OnMessageResult(WM_QUERYENDSESSION, &CSettingsDlg::OnQueryEndSession),
      OnMessageResult(WM_ENDSESSION, &CSettingsDlg::OnEndSession),
  };
  static const MessageMap map{entries, sizeof entries / sizeof entries[0]};
  return map;
}

void CSettingsDlg::DoDataExchange(CDataExchange& dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_APPLY, applyButton);
}

bool CSettingsDlg::LocateConfig() {
  if (CurrentDir(baseDir)) {
    std::strcpy(cfgPath, baseDir);
    std::strcat(cfgPath, kCfgName);
    if (FileExists(cfgPath)) return true;
  }
  cfgPath[0] = '\0';
  if (!ExeDir(baseDir, kPathRoom)) return false;
  std::strcpy(cfgPath, baseDir);
  std::strcat(cfgPath, kCfgName);
  return FileExists(cfgPath) != 0;
}

bool CSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendMessageW(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

  CfgReset();
  fileFound = LocateConfig();
  if (!fileFound) {
    DisableApply();
    SetDlgItemTextW(IDC_STATUS, kStatusMissing);
    return true;
  }
  // Loads the store's cache, so a file that exists but cannot be read is
  // known before any button shows a value it does not hold.
  CfgReadInt("", "", 0, cfgPath);
  if (CfgReadFailed()) {
    DisableApply();
    SetDlgItemTextW(IDC_STATUS, kStatusUnreadable);
    return true;
  }
  LoadSettings();
  SetDlgItemTextW(IDC_STATUS, kStatusLoaded);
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
  SetDlgItemTextW(IDC_STATUS, kStatusApplied);
}

void CSettingsDlg::OnExit() { PostMessageW(WM_CLOSE); }

void CSettingsDlg::OnDestroy() {
  CDialog::OnDestroy();
  FlushStore();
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
  wchar_t text[kPathRoom + 64] = L"設定ファイルを保存できませんでした。\n";
  std::wcscat(text, path);
  // No owner: the dialog is gone.
  ::MessageBoxW(nullptr, text, L"plix環境設定ツール", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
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

void CSettingsDlg::LoadSettings() { ::LoadSettings(*this, cfgPath, loaded); }

void CSettingsDlg::ApplyChanges() { ::ApplyChanges(*this, cfgPath, loaded); }
