/*
 * Starts the tool, polls for its windows and ends it, all through the handles CreateProcessW gave.
 * Until Start has succeeded, the waits return null or false at once. Both dialog waits run through
 * WaitOtherDialog, which also keeps the longest successful wait in a counter shared by all
 * ToolProcess objects. The path functions turn the build's host paths into ones that Windows calls
 * accept.
 */
#include "tests/e2e/tool_process.h"

#include <algorithm>

namespace {

constexpr DWORD kPollMs = 20;

// The longest any window took to come, against kWindowTimeoutMs: how much
// room a loaded machine leaves the waits.
ULONGLONG slowestWindowMs = 0;

// The build compiles in the host path of the exe; under Wine that is a Unix
// path, which Windows calls need as a drive path.
std::wstring HostToWindows(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return path;
  using ToDos = WCHAR* (*)(const char*);
  // Only Wine exports this function; where it is absent or returns null, the Z: mapping below is
  // used.
  if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
    auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (toDos) {
      std::string narrow(path.begin(), path.end());  // the build path is ASCII
      if (WCHAR* dos = toDos(narrow.c_str())) {
        // The string lies on the process heap, so it is copied before it is freed.
        std::wstring result(dos);
        ::HeapFree(::GetProcessHeap(), 0, dos);
        return result;
      }
    }
  }
  // For example, /build/plixcfg.exe becomes Z:\build\plixcfg.exe.
  std::wstring result = L"Z:" + path;
  for (wchar_t& c : result)
    if (c == L'/') c = L'\\';
  return result;
}

std::wstring LastErrorText(const wchar_t* what) {
  return std::wstring(what) + L" failed, error " + std::to_wstring(::GetLastError());
}

std::wstring FromEnvironment(const wchar_t* name, const wchar_t* fallback) {
  wchar_t value[2048];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 2048);
  // An unset, empty or too long variable gives the fallback. Either value is converted, so the
  // environment may hold a Unix path too.
  return HostToWindows(n > 0 && n < 2048 ? value : fallback);
}

}  // namespace

ULONGLONG SlowestWindowMs() { return slowestWindowMs; }

std::wstring ToolExePath() { return FromEnvironment(L"PLIX_E2E_TOOL", PLIX_E2E_TOOL); }

std::wstring IconProbePath() { return HostToWindows(PLIX_E2E_ICON_PROBE); }

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  while (!done()) {
    // One more look after the deadline counts a change that came during the last sleep.
    if (::GetTickCount64() >= end) return done();
    ::Sleep(5);
  }
  return true;
}

std::wstring ArtifactDir() { return FromEnvironment(L"PLIX_E2E_ARTIFACT_DIR", PLIX_E2E_ARTIFACT_DIR); }

// Kill needs the process handle, so it comes before the handles are closed.
ToolProcess::~ToolProcess() {
  if (Running()) Kill();
  if (thread) ::CloseHandle(thread);
  if (process) ::CloseHandle(process);
}

bool ToolProcess::Start(const std::wstring& exe, const std::wstring& currentDir) {
  // The quotes keep a path with spaces together as one argument. CreateProcessW may write into the
  // command line, so it gets a buffer of its own.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        currentDir.c_str(), &startup, &info)) {
    error = LastErrorText(L"CreateProcessW");
    return false;
  }
  process = info.hProcess;
  thread = info.hThread;
  pid = info.dwProcessId;
  tid = info.dwThreadId;
  return true;
}

HWND ToolProcess::WaitDialog(DWORD timeoutMs) { return WaitOtherDialog(nullptr, timeoutMs); }

HWND ToolProcess::WaitOtherDialog(HWND except, DWORD timeoutMs) {
  if (!process) return nullptr;
  const ULONGLONG start = ::GetTickCount64(), end = start + timeoutMs;
  // The windows are looked at before the clock, so a timeout of 0 still gives one look. A process
  // that has ended stops the wait early.
  do {
    for (HWND window : TopLevelWindows(pid, L"#32770")) {
      if (window == except) continue;
      slowestWindowMs = std::max(slowestWindowMs, ::GetTickCount64() - start);
      return window;
    }
    if (!Running()) return nullptr;
    ::Sleep(kPollMs);
  } while (::GetTickCount64() < end);
  return nullptr;
}

bool ToolProcess::WaitExit(DWORD timeoutMs) {
  return process && ::WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

bool ToolProcess::WaitExitWatchingWindows(DWORD timeoutMs, bool* sawWindow) {
  *sawWindow = false;
  if (!process) return false;
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (!TopLevelWindows(pid).empty()) *sawWindow = true;
    // This wait is also the pause between two looks at the windows, and it returns as soon as the
    // process ends.
    if (::WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) return true;
    if (::GetTickCount64() >= end) return false;
  }
}

bool ToolProcess::Running() const {
  return process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

DWORD ToolProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process) ::GetExitCodeProcess(process, &code);
  return code;
}

// TerminateProcess only starts the ending, so the wait after it lets the process release what it
// holds before the next run.
void ToolProcess::Kill() {
  if (!process) return;
  ::TerminateProcess(process, 1);
  ::WaitForSingleObject(process, kExitTimeoutMs);
}
