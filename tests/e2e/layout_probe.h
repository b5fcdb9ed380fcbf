// Reading a window's font, DPI and DPI awareness as the tool itself sees
// them: from inside its process, the only place its font handle can be read.
#pragma once

#include <windows.h>

#include <string>

constexpr wchar_t kLayoutProbeMessage[] = L"plix-e2e layout probe";

struct WindowLayout {
  LONG fontHeight = 0;  // lfHeight of the window's WM_GETFONT font; 0: none
  UINT dpi = 0;         // GetDpiForWindow
  int awareness = -1;   // its DPI_AWARENESS (2: per monitor); -1: unknown
  bool answered = false;
};

// Asks window (of the tool's thread threadId) for its font and DPI from
// inside the tool, through the hook DLL at hookDll.
WindowLayout QueryWindowLayout(HWND window, DWORD threadId, const std::wstring& hookDll);
