// A message hook the suite sets on the tool's thread: on the suite's query
// it measures the dialog there (text_fit.h) and writes the report into the
// suite's shared memory.
#include <windows.h>

#include <string>

#include "tests/e2e/probe_query.h"
#include "tests/e2e/text_fit.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK TextFitHook(int code, WPARAM removed, LPARAM param) {
  static const UINT query = ::RegisterWindowMessageW(kTextFitMessage);
  if (MSG* msg = ProbeQuery(query, code, removed, param)) {
    const DWORD replyThread = static_cast<DWORD>(msg->wParam);
    const std::wstring name = kTextFitMappingPrefix + std::to_wstring(replyThread);
    HANDLE mapping = ::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    void* view = mapping ? ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(FitReport)) : nullptr;
    if (view) {
      MeasureDialog(msg->hwnd, static_cast<FitReport*>(view));
      ::UnmapViewOfFile(view);
    }
    if (mapping) ::CloseHandle(mapping);
    ::PostThreadMessageW(replyThread, query, view ? 1 : 0, 0);
    msg->message = WM_NULL;  // the dialog has no use for the query
  }
  return ::CallNextHookEx(nullptr, code, removed, param);
}
