#include "winframe/module.h"

HINSTANCE ModuleHandle() { return ::GetModuleHandleW(nullptr); }

HICON LoadIconResource(int id) { return ::LoadIconW(ModuleHandle(), MAKEINTRESOURCEW(id)); }

HICON LoadSmallIconResource(int id) {
  return static_cast<HICON>(::LoadImageW(ModuleHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                         ::GetSystemMetrics(SM_CXSMICON),
                                         ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}
