// Reading a dialog's icons (big and small, WM_GETICON) from the suite.
#pragma once

#include <windows.h>

#include <string>

constexpr wchar_t kIconProbeMessage[] = L"plix-e2e icon probe";

// An icon's size packed as width << 16 | height, or 0 for no icon; at least
// 1 for an icon whose bitmap cannot be read.
inline WPARAM IconSize(HICON icon) {
  ICONINFO info = {};
  if (!icon || !::GetIconInfo(icon, &info)) return icon ? 1 : 0;
  BITMAP bitmap = {};
  HBITMAP shape = info.hbmColor ? info.hbmColor : info.hbmMask;
  const bool read = ::GetObjectW(shape, sizeof bitmap, &bitmap) != 0;
  if (info.hbmColor) ::DeleteObject(info.hbmColor);
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (!read) return 1;
  // A mask-only icon stacks its AND and XOR halves.
  const LONG height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
  return static_cast<WPARAM>(bitmap.bmWidth) << 16 | static_cast<WPARAM>(height);
}

struct DialogIcons {
  WPARAM big = 0;    // IconSize of ICON_BIG
  WPARAM small = 0;  // IconSize of ICON_SMALL
  bool answered = false;
};

// Asks the dialog (whose thread is threadId) for its icons from inside its
// process, through the hook DLL at hookDll (see ProbeHook for an i686 tool).
DialogIcons QueryDialogIcons(HWND dialog, DWORD threadId, const std::wstring& hookDll);
