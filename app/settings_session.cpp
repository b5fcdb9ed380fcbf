#include "app/settings_session.h"

#include <windows.h>

#include <algorithm>

#include "app/cfg_location.h"
#include "app/ui_text.h"
#include "cfgstore/file_access.h"
#include "cfgstore/profile.h"

namespace {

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

bool Exists(const char* path) { return FileExists(path) != 0; }

}  // namespace

bool SettingsSession::Locate() {
  std::string currentDir, exePath;
  const bool haveCurrent =
      ToUtf8(SystemPath([](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); }),
             &currentDir);
  const bool haveExe =
      ToUtf8(SystemPath([](wchar_t* buffer, DWORD size) { return ::GetModuleFileNameW(nullptr, buffer, size); }),
             &exePath);
  return LocateCfg(haveCurrent ? currentDir.c_str() : nullptr, haveExe ? exePath.c_str() : nullptr, Exists,
                   folder, cfgPath, kPathRoom);
}

SettingsSession::Opened SettingsSession::Open() {
  CfgReset();
  fileFound = Locate();
  if (!fileFound) return Opened::kMissing;
  // A save cut short by a kill is put right before the file is read; the
  // repair never makes a missing file, so only the one found needs it. The
  // session runs only while the tool holds its mutex, and another copy's
  // live save holds the file's lock, which the repair leaves alone.
  RepairSaveLeftovers(cfgPath);
  // Loads the store's cache, so a file that exists but cannot be read is
  // known before any button shows a value it does not hold.
  CfgLoad(cfgPath);
  return CfgReadFailed() ? Opened::kUnreadable : Opened::kLoaded;
}

void SettingsSession::ShowLoaded(SettingControls& controls) { LoadSettings(controls, cfgPath, loaded); }

void SettingsSession::ShowDefaults(SettingControls& controls) const { RestoreDefaults(controls); }

void SettingsSession::ApplyShown(const SettingControls& controls) const {
  ApplyChanges(controls, cfgPath, loaded);
}

bool SettingsSession::Save() {
  if (saved) return !saveFailed;
  saved = true;
  // An unreadable file is never replaced; the status line has said so.
  const bool mustWrite = fileFound && !CfgReadFailed();
  saveFailed = !CfgFlush() && mustWrite;
  return !saveFailed;
}

std::wstring SettingsSession::SaveFailureReason() const {
  const DWORD error = LastSaveError();
  if (error == 0) return L"";
  // The system's own words, so a full disk reads apart from a read-only
  // medium.
  wchar_t reason[512];
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  DWORD length = ::FormatMessageW(flags, nullptr, error, UiResourceLanguage(), reason, 512, nullptr);
  if (length == 0) length = ::FormatMessageW(flags, nullptr, error, 0, reason, 512, nullptr);
  while (length > 0 && (reason[length - 1] == L'\n' || reason[length - 1] == L'\r' || reason[length - 1] == L' ')) {
    --length;
  }
  return std::wstring(reason, length);
}

std::wstring SettingsSession::FilePath() const {
  wchar_t path[kPathRoom];
  if (::MultiByteToWideChar(CP_UTF8, 0, cfgPath, -1, path, kPathRoom) <= 0) return L"";
  return path;
}
