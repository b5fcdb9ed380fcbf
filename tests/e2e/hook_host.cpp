// Sets a probe DLL's hook on a thread of a tool of this program's machine,
// for a suite of the other machine, which cannot set it itself:
//   e2e_hook_host DLL HOOK THREAD
// writes "1" once the hook is set ("0" when it cannot be), holds it until
// its standard input closes, and exits 0; 2 on bad arguments.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  wchar_t* end = nullptr;
  const unsigned long thread = std::wcstoul(argv[3], &end, 10);
  if (*end != L'\0' || thread == 0) return 2;
  std::string hookName;
  for (const wchar_t* c = argv[2]; *c; ++c) {
    if (*c > 0x7F) return 2;
    hookName += static_cast<char>(*c);
  }

  HMODULE module = ::LoadLibraryW(argv[1]);
  auto proc = module ? reinterpret_cast<HOOKPROC>(
                           reinterpret_cast<void*>(::GetProcAddress(module, hookName.c_str())))
                     : nullptr;
  HHOOK hook = proc ? ::SetWindowsHookExW(WH_GETMESSAGE, proc, module, thread) : nullptr;
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), hook ? "1" : "0", 1, &written, nullptr);
  if (hook) {
    char byte;
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    ::UnhookWindowsHookEx(hook);
  }
  if (module) ::FreeLibrary(module);
  return 0;
}
