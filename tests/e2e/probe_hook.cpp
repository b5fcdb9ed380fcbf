#include "tests/e2e/probe_hook.h"

#include <cstring>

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
// The folder of the i686 probe DLLs and their host; the build names a host path.
std::wstring Folder32() {
  std::wstring path = L"Z:" + std::wstring(PLIX_E2E_ICON_PROBE32);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  path.erase(path.find_last_of(L'\\') + 1);
  return path;
}
#endif

}  // namespace

ProbeHook::ProbeHook(HWND window, DWORD threadId, const std::wstring& dll, const char* hookName) {
  if (OtherMachine(window)) {
    SetThroughHost(dll, hookName, threadId);
  } else {
    SetHere(dll, hookName, threadId);
  }
}

ProbeHook::~ProbeHook() {
  if (hook) ::UnhookWindowsHookEx(hook);
  if (module) ::FreeLibrary(module);
  if (host) {
    ::CloseHandle(hostInput);
    if (::WaitForSingleObject(host, kExitTimeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(host, 1);
    ::CloseHandle(host);
  }
}

void ProbeHook::SetHere(const std::wstring& dll, const char* hookName, DWORD threadId) {
  module = ::LoadLibraryW(dll.c_str());
  if (!module) return;
  auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(module, hookName)));
  hook = proc ? ::SetWindowsHookExW(WH_GETMESSAGE, proc, module, threadId) : nullptr;
  installed = hook != nullptr;
}

void ProbeHook::SetThroughHost(const std::wstring& dll, const char* hookName, DWORD threadId) {
#ifdef PLIX_E2E_ICON_PROBE32
  const std::wstring folder = Folder32();
  const std::wstring hostExe = folder + L"e2e_hook_host.exe";
  const std::wstring dll32 = folder + dll.substr(dll.find_last_of(L"\\/") + 1);
  std::wstring commandLine = L"\"" + hostExe + L"\" \"" + dll32 + L"\" " +
                             std::wstring(hookName, hookName + std::strlen(hookName)) + L" " +
                             std::to_wstring(threadId);
  // The host's ends of the two pipes are inherited; ours are not.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr;
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return;
  if (!::CreatePipe(&inRead, &hostInput, &inherit, 0)) {
    ::CloseHandle(outRead);
    ::CloseHandle(outWrite);
    hostInput = nullptr;
    return;
  }
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(hostInput, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  PROCESS_INFORMATION info = {};
  const bool started = ::CreateProcessW(hostExe.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
  if (started) {
    ::CloseHandle(info.hThread);
    host = info.hProcess;
    // One byte: '1' once the hook is set. The pipe ends if the host dies.
    char answer = 0;
    DWORD got = 0;
    installed = ::ReadFile(outRead, &answer, 1, &got, nullptr) && got == 1 && answer == '1';
  } else {
    ::CloseHandle(hostInput);
    hostInput = nullptr;
  }
  ::CloseHandle(outRead);
#else
  (void)dll;
  (void)hookName;
  (void)threadId;  // no host of the other machine was built for this suite
#endif
}
