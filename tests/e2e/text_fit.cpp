/*
 * The suite's half of the measuring. QueryTextFit creates shared memory named after its own thread
 * id, hooks the tool's thread, posts the query with that id and copies the report once the reply
 * arrives. The id does double duty: it tells the hook which mapping to open and which thread to
 * answer.
 */
#include "tests/e2e/text_fit.h"

#include <memory>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/probe_hook.h"
#include "tests/e2e/tool_process.h"

std::wstring TextFitProbePath() {
  wchar_t value[2048];
  const DWORD n = ::GetEnvironmentVariableW(L"PLIX_E2E_TEXT_PROBE", value, 2048);
  // For a value that does not fit, the call returns the size it needs, so 2048 or more means the
  // buffer holds no usable path.
  if (n > 0 && n < 2048) return value;
  // A host path from the build; Wine maps it through drive Z:.
  std::wstring path = PLIX_E2E_TEXT_PROBE;
  if (!path.empty() && path[0] == L'/') {
    path = L"Z:" + path;
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
  }
  return path;
}

bool QueryTextFit(HWND dialog, FitReport* report) {
  const DWORD toolThread = ::GetWindowThreadProcessId(dialog, nullptr);
  const std::wstring name = kTextFitMappingPrefix + std::to_wstring(::GetCurrentThreadId());
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(FitReport), name.c_str());
  if (!mapping) return false;
  auto* shared = static_cast<FitReport*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  bool answered = false;
  const ProbeHook hook(dialog, toolThread, TextFitProbePath(), "TextFitHook");
  const UINT query = ::RegisterWindowMessageW(kTextFitMessage);
  if (shared && hook.Installed() && query) {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a queue for the reply
    ::PostMessageW(dialog, query, ::GetCurrentThreadId(), 0);
    const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
    while (!answered && ::GetTickCount64() < end) {
      // The filter takes the reply alone and leaves other posted messages in the queue.
      if (::PeekMessageW(&msg, nullptr, query, query, PM_REMOVE)) {
        // A reply other than 1 means the hook could not map the memory, so waiting longer is
        // pointless.
        answered = msg.wParam == 1;
        if (!answered) break;
      } else {
        ::Sleep(10);
      }
    }
  }
  if (answered) *report = *shared;
  if (shared) ::UnmapViewOfFile(shared);
  ::CloseHandle(mapping);
  return answered;
}

// With slack 2, a text needing 52 px in a room of 50 fits; with slack 1 it is reported.
std::string FitProblem(const FitRecord& r, int slack) {
  std::string problem;
  if (r.neededWidth > r.roomWidth + slack)
    problem += "needs " + std::to_string(r.neededWidth) + " px wide, has " + std::to_string(r.roomWidth);
  if (r.neededHeight > r.roomHeight + slack) {
    if (!problem.empty()) problem += "; ";
    problem += "needs " + std::to_string(r.neededHeight) + " px high, has " + std::to_string(r.roomHeight);
  }
  return problem;
}
