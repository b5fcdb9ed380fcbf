#include "tests/e2e/layout_probe.h"

#include "tests/e2e/tool_process.h"

WindowLayout QueryWindowLayout(HWND window, DWORD threadId, const std::wstring& hookDll) {
  WindowLayout layout;
  HMODULE module = ::LoadLibraryW(hookDll.c_str());
  if (!module) return layout;
  // An i686 DLL may export the stdcall name decorated.
  FARPROC proc = ::GetProcAddress(module, "LayoutProbeHook");
  if (!proc) proc = ::GetProcAddress(module, "LayoutProbeHook@12");
  auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(proc));
  HHOOK installed = hook ? ::SetWindowsHookExW(WH_GETMESSAGE, hook, module, threadId) : nullptr;
  const UINT query = ::RegisterWindowMessageW(kLayoutProbeMessage);
  HWND target = ::GetAncestor(window, GA_ROOT);  // the hook sees messages posted to the dialog
  if (installed && query && target) {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread needs a queue for the reply
    ::PostMessageW(target, query, ::GetCurrentThreadId(), reinterpret_cast<LPARAM>(window));
    const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
    while (!layout.answered && ::GetTickCount64() < end) {
      if (::PeekMessageW(&msg, nullptr, query, query, PM_REMOVE)) {
        layout.fontHeight = static_cast<LONG>(static_cast<LONG_PTR>(msg.wParam));
        layout.dpi = static_cast<UINT>(msg.lParam & 0xFFFF);
        layout.awareness = static_cast<short>((msg.lParam >> 16) & 0xFFFF);
        layout.answered = true;
      } else {
        ::Sleep(10);
      }
    }
  }
  if (installed) ::UnhookWindowsHookEx(installed);
  ::FreeLibrary(module);
  return layout;
}
