/*
 * Looks up resources in the module that started the process, using Win32 calls.
 */
#include "winframe/module.h"

HINSTANCE ModuleHandle() { return ::GetModuleHandleW(nullptr); }

HICON LoadIconResource(int id) { return ::LoadIconW(ModuleHandle(), MAKEINTRESOURCEW(id)); }

HICON LoadSmallIconResource(int id) {
  return static_cast<HICON>(::LoadImageW(ModuleHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                         ::GetSystemMetrics(SM_CXSMICON),
                                         ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

ResourceBytes FindResourceBytes(const wchar_t* type, int id, LANGID language) {
  HRSRC found = ::FindResourceExW(ModuleHandle(), type, MAKEINTRESOURCEW(id), language);
  // Each step runs only if the previous one succeeded, so a failure anywhere ends in the empty
  // result.
  HGLOBAL loaded = found ? ::LoadResource(ModuleHandle(), found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  // The size comes from the found handle, not from the loaded one.
  return {data, ::SizeofResource(ModuleHandle(), found)};
}
