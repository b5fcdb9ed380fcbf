#include "winframe/module.h"

HINSTANCE ModuleHandle() { return ::GetModuleHandleW(nullptr); }

HICON LoadIconResource(int id) { return ::LoadIconW(ModuleHandle(), MAKEINTRESOURCEW(id)); }
