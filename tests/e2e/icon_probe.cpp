/*
 * Posts the dialog a query that the hook answers from inside its process, then polls this thread's
 * queue until the reply or the kWindowTimeoutMs deadline; without a reply, answered stays false
 * and both sizes stay 0.
 */
#include "tests/e2e/icon_probe.h"

#include "tests/e2e/probe_hook.h"
#include "tests/e2e/tool_process.h"

DialogIcons QueryDialogIcons(HWND dialog, DWORD threadId, const std::wstring& hookDll) {
  DialogIcons icons;
  const ProbeHook hook(dialog, threadId, hookDll, "IconProbeHook");
  const UINT query = ::RegisterWindowMessageW(kIconProbeMessage);
  if (!hook.Installed() || !query) return icons;
  MSG msg;
  ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread needs a queue for the reply
  ::PostMessageW(dialog, query, ::GetCurrentThreadId(), 0);
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  while (!icons.answered && ::GetTickCount64() < end) {
    // Filtering on this one message number leaves the thread's other posted messages queued.
    if (::PeekMessageW(&msg, nullptr, query, query, PM_REMOVE)) {
      icons.big = msg.wParam;
      icons.small = static_cast<WPARAM>(msg.lParam);
      icons.answered = true;
    } else {
      ::Sleep(10);
    }
  }
  return icons;
}
