// A bare modal dialog: the floor that plixcfg.exe's start-up is measured
// against. Built twice: with its own two-button template (minimal_dialog),
// and with plixcfg's own template and resources (template_dialog), which
// tells the cost of the template's controls from that of the tool's code.
#include <windows.h>
#include <commctrl.h>

namespace {

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

#ifndef PLIX_DIALOG_ID
#define PLIX_DIALOG_ID 100
#endif

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  InitCommonControls();
  return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(PLIX_DIALOG_ID), nullptr, DialogProc, 0));
}
