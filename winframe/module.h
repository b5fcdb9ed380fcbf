// The program's own module: where its resources are loaded from.
#pragma once

#include <windows.h>

// The exe's module handle.
HINSTANCE ModuleHandle();

// A resource's bytes, valid as long as the exe is loaded.
struct ResourceBytes {
  const void* data = nullptr;
  DWORD size = 0;
};

// Resource id of type in exactly the given language; empty when the exe has
// none in that language.
ResourceBytes FindResourceBytes(const wchar_t* type, int id, LANGID language);

// Icon resource id of the exe at the system's large-icon size; null when the
// exe has no such icon.
HICON LoadIconResource(int id);
// The same icon at the system's small-icon size (caption and taskbar
// button), so it is drawn from its own image rather than shrunk. Shared:
// never destroyed. Null when the exe has no such icon.
HICON LoadSmallIconResource(int id);
