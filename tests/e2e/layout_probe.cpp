/*
 * Posts a registered message to the window's root, carrying this thread's id and the window, then
 * polls its own queue until the reply arrives or the time runs out, leaving `answered` false.
 */
#include "tests/e2e/layout_probe.h"

#include "tests/e2e/probe_hook.h"
#include "tests/e2e/tool_process.h"

WindowLayout QueryWindowLayout(HWND window, DWORD threadId, const std::wstring& hookDll) {
  WindowLayout layout;
  const ProbeHook hook(window, threadId, hookDll, "LayoutProbeHook");
  const UINT query = ::RegisterWindowMessageW(kLayoutProbeMessage);
  HWND target = ::GetAncestor(window, GA_ROOT);  // the hook sees messages posted to the dialog
  if (hook.Installed() && query && target) {
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread needs a queue for the reply
    ::PostMessageW(target, query, ::GetCurrentThreadId(), reinterpret_cast<LPARAM>(window));
    const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
    while (!layout.answered && ::GetTickCount64() < end) {
      if (::PeekMessageW(&msg, nullptr, query, query, PM_REMOVE)) {
        // Going through the signed type keeps a negative height such as -12 negative.
        layout.fontHeight = static_cast<LONG>(static_cast<LONG_PTR>(msg.wParam));
        layout.dpi = static_cast<UINT>(msg.lParam & 0xFFFF);
        // The high word is read as signed, so 0xFFFF becomes -1; an lParam of 0x00020060 gives
        // awareness 2 and DPI 96.
        layout.awareness = static_cast<short>((msg.lParam >> 16) & 0xFFFF);
        layout.answered = true;
      } else {
        ::Sleep(10);
      }
    }
  }
  return layout;
}
