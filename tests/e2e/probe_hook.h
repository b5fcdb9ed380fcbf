// A probe DLL's WH_GETMESSAGE hook on the tool's UI thread, held for as long
// as the object lives, so that the probe runs inside the tool. A hook DLL
// loads only into a process of its own machine, and only a process of that
// machine can set it: for an i686 tool the x86_64 suite has the i686
// e2e_hook_host, beside the i686 probe DLLs, set and hold it.
#pragma once

#include <windows.h>

#include <string>

class ProbeHook {
 public:
  // dll: the probe DLL of the suite's machine; for a tool of the other
  // machine, the DLL of the same name beside the i686 host.
  ProbeHook(HWND window, DWORD threadId, const std::wstring& dll, const char* hookName);
  ~ProbeHook();
  ProbeHook(const ProbeHook&) = delete;
  ProbeHook& operator=(const ProbeHook&) = delete;

  bool Installed() const { return installed; }

 private:
  void SetHere(const std::wstring& dll, const char* hookName, DWORD threadId);
  void SetThroughHost(const std::wstring& dll, const char* hookName, DWORD threadId);

  HMODULE module = nullptr;
  HHOOK hook = nullptr;
  HANDLE host = nullptr;       // the i686 host holding the hook
  HANDLE hostInput = nullptr;  // its standard input: closing it ends the hook
  bool installed = false;
};
