// The icon probe for a dialog of this program's machine, asked for by a
// suite of the other machine (a hook DLL loads only into a process of its
// own machine):
//   e2e_icon_probe_host DIALOG THREAD
// prints "ANSWERED BIG SMALL" (see DialogIcons) and exits 0; 2 on bad
// arguments. The hook DLL is the one beside this exe.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/e2e/icon_probe.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  wchar_t* end = nullptr;
  const unsigned long long dialog = std::wcstoull(argv[1], &end, 10);
  if (*end != L'\0') return 2;
  const unsigned long thread = std::wcstoul(argv[2], &end, 10);
  if (*end != L'\0') return 2;

  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 2;
  std::wstring dll(self);
  dll.erase(dll.find_last_of(L"\\/") + 1);
  dll += L"e2e_icon_probe.dll";

  const DialogIcons icons =
      QueryDialogIcons(reinterpret_cast<HWND>(static_cast<UINT_PTR>(dialog)), thread, dll);
  std::printf("%d %llu %llu\n", icons.answered ? 1 : 0, static_cast<unsigned long long>(icons.big),
              static_cast<unsigned long long>(icons.small));
  return 0;
}
