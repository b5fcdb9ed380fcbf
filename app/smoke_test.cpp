// Smoke test of the real exe: started in a folder holding plix.cfg, its
// dialog shows the file loaded; WM_CLOSE ends the process and the file comes
// back with the same bytes. usage: smoke_test PATH/TO/plixcfg.exe
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/tool_windows.h"
#include "plixcfg_version.h"
#include "tests/test_support.h"

namespace {

// How long, in milliseconds, the dialog may take to show up; the wait ends sooner when the process
// dies.
constexpr DWORD kAppearMs = 10000;
constexpr DWORD kExitMs = 10000;

// A comment in CP932 ("; 設定"), CR LF lines, and the window-mode section.
const char kCfg[] =
    "; \x90\xdd\x92\xe8\r\n"
    "[WINDOW_STATUS]\r\n"
    "WINDOW_MODE=0\r\n"
    "MAP_X=10\r\n"
    "[SOUND_INFO]\r\n"
    "SOUND_QUALITY=1\r\n";

// Counted rather than acted on at once, so one run reports each failed check; main turns the total
// into the exit code.
int failures = 0;

void Fail(const char* what) {
  std::fprintf(stderr, "smoke_test: %s\n", what);
  ++failures;
}

// Polls for the dialog. The 100 ms wait on the process handle is both the pause between two looks
// and the check for an early exit. Null means either that or the timeout.
HWND WaitForDialog(DWORD processId, HANDLE process) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right even when the tick count wraps to zero during the wait.
  while (GetTickCount() - start < kAppearMs) {
    if (HWND dialog = FindProcessDialog(processId)) return dialog;
    if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) return nullptr;  // ended early
  }
  return nullptr;
}

// Converts a path given the Unix way (as ctest passes it under Wine).
std::wstring WindowsPath(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  // On success n leaves out the terminator; when the buffer is too small it is the size needed, so
  // n must lie below the room. Otherwise the path goes back with only its slashes turned.
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(full) : path;
}

void Drive(const std::wstring& exe, const std::wstring& folder, const std::wstring& cfgPath) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  // CreateProcessW may write into the command line, so it gets a modifiable, terminated copy.
  std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The test folder becomes the current directory, where the tool looks for plix.cfg first.
  if (!CreateProcessW(exe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    Fail("CreateProcessW failed");
    return;
  }

  HWND dialog = WaitForDialog(process.dwProcessId, process.hProcess);
  if (dialog == nullptr) {
    Fail("no dialog appeared");
  } else {
    wchar_t text[256] = {};
    GetWindowTextW(dialog, text, 256);
    if (std::wstring(text) != L"[plix]環境設定ツール[ver." PLIX_VERSION_TEXT "]") Fail("wrong caption");
    GetDlgItemTextW(dialog, 1021, text, 256);
    if (std::wstring(text) != L"設定後、適応ボタンを押して下さい。") Fail("wrong status text");
    // WINDOW_MODE=0 in kCfg must show as button 1002, and SOUND_QUALITY=1 as 1007.
    if (IsDlgButtonChecked(dialog, 1002) != BST_CHECKED) Fail("windowed mode not checked");
    if (IsDlgButtonChecked(dialog, 1007) != BST_CHECKED) Fail("high sound quality not checked");
    // Posted, not sent, so a hung dialog cannot block the test: the wait below bounds it.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kExitMs) != WAIT_OBJECT_0) {
      Fail("the process did not end after WM_CLOSE");
    } else {
      // Starts non-zero so that a failed query counts as a failure.
      DWORD code = 1;
      GetExitCodeProcess(process.hProcess, &code);
      if (code != 0) Fail("non-zero exit code");
      std::string after;
      // Compared only after the process has ended, since the tool saves while its window is
      // destroyed.
      if (!ReadFileBytes(cfgPath, after) || after != std::string(kCfg)) {
        Fail("plix.cfg changed on close without apply");
      }
    }
  }
  // A zero timeout just asks whether the process still runs, as it may when no dialog appeared or
  // the close hung.
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, kExitMs);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fprintf(stderr, "usage: smoke_test PATH/TO/plixcfg.exe\n");
    return 2;
  }
  const std::wstring exe = WindowsPath(argv[1]);
  // One call frees the whole argument array, so exe is copied out first.
  LocalFree(argv);

  {
    const TempFolder folder("plixcfg-smoke");
    const std::wstring cfgPath = (folder.Root() / L"plix.cfg").wstring();
    if (!folder.Ok() || !WriteFileBytes(cfgPath, kCfg)) {
      Fail("cannot prepare the game folder");
    } else {
      Drive(exe, folder.Root().wstring(), cfgPath);
    }
  }
  if (failures == 0) std::printf("smoke_test: passed\n");
  return failures == 0 ? 0 : 1;
}
