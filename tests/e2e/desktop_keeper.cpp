// Keeps a Wine session's desktop open for as long as the session lives:
//   e2e_desktop_keeper READY_FILE
// Wine closes a desktop about a second after its last program ends (its
// window's owner, explorer, is told to quit), and a program started as it
// closes lands on a desktop that is going away and may end at once. While
// this program runs the desktop has a user, so it never closes. It creates
// READY_FILE once it is on the desktop and the desktop's window is there,
// then waits until the session's server ends it; 1 when it cannot, 2 on bad
// arguments.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  // Asking for the desktop's window has Wine start its owner now.
  if (!::GetThreadDesktop(::GetCurrentThreadId()) || !::GetDesktopWindow()) return 1;
  const HANDLE ready =
      ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(ready);
  for (;;) ::Sleep(INFINITE);
}
