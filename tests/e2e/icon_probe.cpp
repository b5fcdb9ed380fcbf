#include "tests/e2e/icon_probe.h"

#include <cstdio>
#include <string>

#include "tests/e2e/tool_process.h"

namespace {

// True when the process owning window is of another machine than this one
// (an i686 tool driven by the x86_64 suite).
bool OtherMachine(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  BOOL theirs = FALSE, ours = FALSE;
  const bool known = ::IsWow64Process(process, &theirs) && ::IsWow64Process(::GetCurrentProcess(), &ours);
  ::CloseHandle(process);
  return known && theirs != ours;
}

#ifdef PLIX_E2E_ICON_PROBE32
// The i686 helper beside the i686 hook DLL; the build names a host path.
std::wstring ProbeHost32() {
  std::wstring path = L"Z:" + std::wstring(PLIX_E2E_ICON_PROBE32);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  path.erase(path.find_last_of(L'\\') + 1);
  return path + L"e2e_icon_probe_host.exe";
}

// Runs the helper and reads its one line of answer from a pipe.
DialogIcons QueryThroughHost(HWND dialog, DWORD threadId) {
  DialogIcons icons;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return icons;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const std::wstring host = ProbeHost32();
  std::wstring commandLine = L"\"" + host + L"\" " +
                             std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(dialog))) +
                             L" " + std::to_wstring(threadId);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION info = {};
  const bool started = ::CreateProcessW(host.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
  ::CloseHandle(writeEnd);
  if (started) {
    std::string out;
    char buffer[128];
    DWORD got = 0;
    // The helper's own wait is bounded, and the pipe ends with it.
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    if (::WaitForSingleObject(info.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(info.hProcess, 1);
    int answered = 0;
    unsigned long long big = 0, small = 0;
    if (std::sscanf(out.c_str(), "%d %llu %llu", &answered, &big, &small) == 3 && answered == 1) {
      icons.big = static_cast<WPARAM>(big);
      icons.small = static_cast<WPARAM>(small);
      icons.answered = true;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
  }
  ::CloseHandle(readEnd);
  return icons;
}
#endif

}  // namespace

DialogIcons QueryDialogIcons(HWND dialog, DWORD threadId, const std::wstring& hookDll) {
  DialogIcons icons;
  if (OtherMachine(dialog)) {
#ifdef PLIX_E2E_ICON_PROBE32
    return QueryThroughHost(dialog, threadId);
#else
    return icons;  // no helper of that machine was built for this suite
#endif
  }
  HMODULE module = ::LoadLibraryW(hookDll.c_str());
  if (!module) return icons;
  auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, "IconProbeHook")));
  HHOOK installed = hook ? ::SetWindowsHookExW(WH_GETMESSAGE, hook, module, threadId) : nullptr;
  const UINT query = ::RegisterWindowMessageW(kIconProbeMessage);
  if (installed && query) {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread needs a queue for the reply
    ::PostMessageW(dialog, query, ::GetCurrentThreadId(), 0);
    const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
    while (!icons.answered && ::GetTickCount64() < end) {
      if (::PeekMessageW(&msg, nullptr, query, query, PM_REMOVE)) {
        icons.big = msg.wParam;
        icons.small = static_cast<WPARAM>(msg.lParam);
        icons.answered = true;
      } else {
        ::Sleep(10);
      }
    }
  }
  if (installed) ::UnhookWindowsHookEx(installed);
  ::FreeLibrary(module);
  return icons;
}
