// A message hook the suite sets on the tool's thread, so the dialog's icons
// can be asked for from inside the tool's process: Wine answers WM_GETICON
// sent from another process with nothing, while the same query made inside
// the process works.
#include <windows.h>

#include "tests/e2e/icon_probe.h"
#include "tests/e2e/probe_query.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK IconProbeHook(int code, WPARAM removed, LPARAM param) {
  static const UINT query = ::RegisterWindowMessageW(kIconProbeMessage);
  if (MSG* msg = ProbeQuery(query, code, removed, param)) {
    const DWORD replyThread = static_cast<DWORD>(msg->wParam);
    const LRESULT big = ::SendMessageW(msg->hwnd, WM_GETICON, ICON_BIG, 0);
    const LRESULT small = ::SendMessageW(msg->hwnd, WM_GETICON, ICON_SMALL, 0);
    ::PostThreadMessageW(replyThread, query, big != 0 ? IconSize(reinterpret_cast<HICON>(big)) : 0,
                         small != 0 ? IconSize(reinterpret_cast<HICON>(small)) : 0);
  }
  return ::CallNextHookEx(nullptr, code, removed, param);
}
