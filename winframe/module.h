// The program's own module: where its resources are loaded from.
#pragma once

#include <windows.h>

// The exe's module handle.
HINSTANCE ModuleHandle();

// Icon resource id of the exe at the system's large-icon size; null when the
// exe has no such icon.
HICON LoadIconResource(int id);
