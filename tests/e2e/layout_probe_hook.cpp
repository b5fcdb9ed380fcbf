// A message hook the suite sets on the tool's thread to read a window's font
// and DPI there (see layout_probe.h). The request names the window in its
// lParam and the thread to answer in its wParam.
#include <windows.h>

#include "tests/e2e/layout_probe.h"
#include "tests/e2e/probe_query.h"

namespace {

// The DPI calls of Windows 10, looked up so that the probe loads anywhere.
using DpiForWindow = UINT(WINAPI*)(HWND);
using AwarenessContextOfWindow = HANDLE(WINAPI*)(HWND);
using AwarenessOfContext = int(WINAPI*)(HANDLE);

template <typename F>
F User32(const char* name) {
  FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

LPARAM DpiAndAwareness(HWND window) {
  static const auto dpiFor = User32<DpiForWindow>("GetDpiForWindow");
  static const auto contextOf = User32<AwarenessContextOfWindow>("GetWindowDpiAwarenessContext");
  static const auto awarenessOf = User32<AwarenessOfContext>("GetAwarenessFromDpiAwarenessContext");
  const UINT dpi = dpiFor ? dpiFor(window) : 0;
  const int awareness = contextOf && awarenessOf ? awarenessOf(contextOf(window)) : -1;
  return static_cast<LPARAM>(dpi & 0xFFFF) | static_cast<LPARAM>(awareness & 0xFFFF) << 16;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK LayoutProbeHook(int code, WPARAM removed, LPARAM param) {
  static const UINT query = ::RegisterWindowMessageW(kLayoutProbeMessage);
  if (MSG* msg = ProbeQuery(query, code, removed, param)) {
    const DWORD replyThread = static_cast<DWORD>(msg->wParam);
    HWND window = reinterpret_cast<HWND>(msg->lParam);
    LOGFONTW font = {};
    HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0));
    const LONG height = handle && ::GetObjectW(handle, sizeof font, &font) ? font.lfHeight : 0;
    ::PostThreadMessageW(replyThread, query, static_cast<WPARAM>(static_cast<LONG_PTR>(height)),
                         DpiAndAwareness(window));
  }
  return ::CallNextHookEx(nullptr, code, removed, param);
}
