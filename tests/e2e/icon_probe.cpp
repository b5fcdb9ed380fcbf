#include "tests/e2e/icon_probe.h"

#include "tests/e2e/tool_process.h"

DialogIcons QueryDialogIcons(HWND dialog, DWORD threadId, const std::wstring& hookDll) {
  DialogIcons icons;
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
