// One run of plixcfg.exe started by a test, and the windows it shows.
//
// Every wait is bounded. The destructor ends a process that is still running
// (TerminateProcess by its handle), so a failing case never leaves a copy of
// the tool holding its mutex for the next one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/tool_windows.h"  // TopLevelWindows, FindProcessDialog

// Bounds of the waits: a missing window or a process that does not end fails
// its case within these.
constexpr DWORD kWindowTimeoutMs = 8000;
constexpr DWORD kExitTimeoutMs = 8000;

// The longest a dialog or box took to come in this run, in ms (0: none came).
ULONGLONG SlowestWindowMs();

// Asks done() until it holds or timeoutMs is over; its last answer. For what
// another process makes so (a key handled, a file a Unix program changed).
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kWindowTimeoutMs);

// The plixcfg.exe under test: PLIX_E2E_TOOL from the environment when set,
// else the path the build compiled in.
std::wstring ToolExePath();
// Where the suite leaves its artifacts: PLIX_E2E_ARTIFACT_DIR when set, else
// the build tree.
std::wstring ArtifactDir();
// The hook DLL that reads the dialog's icons from inside the tool.
std::wstring IconProbePath();

class ToolProcess {
 public:
  ToolProcess() = default;
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Starts exe with currentDir as its current directory. False (with the
  // reason in Error()) when CreateProcessW fails.
  bool Start(const std::wstring& exe, const std::wstring& currentDir);

  // The tool's dialog (a visible #32770 window of this process, so its
  // initialisation is done), or null after timeoutMs.
  HWND WaitDialog(DWORD timeoutMs = kWindowTimeoutMs);
  // A visible #32770 window of this process other than except (a message
  // box), or null after timeoutMs.
  HWND WaitOtherDialog(HWND except, DWORD timeoutMs = kWindowTimeoutMs);
  // True when the process ended within timeoutMs.
  bool WaitExit(DWORD timeoutMs = kExitTimeoutMs);
  // Waits for the end of a process that must show no window: true when it
  // ended within timeoutMs; sawWindow tells whether any visible top-level
  // window of it was seen meanwhile.
  bool WaitExitWatchingWindows(DWORD timeoutMs, bool* sawWindow);

  bool Running() const;
  // The code it ended with (STILL_ACTIVE while it runs).
  DWORD ExitCode() const;
  // Ends the process the hard way and waits for it.
  void Kill();

  DWORD Pid() const { return pid; }
  DWORD MainThreadId() const { return tid; }
  const std::wstring& Error() const { return error; }

 private:
  HANDLE process = nullptr;
  HANDLE thread = nullptr;
  DWORD pid = 0;
  DWORD tid = 0;
  std::wstring error;
};
