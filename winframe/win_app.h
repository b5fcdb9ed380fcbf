// CWinApp: the program's one application object. The exe's entry point
// (WinMain, in this library) calls the object's InitInstance and ends the
// process when it returns, with exit code 0: the application does all its
// work, modal dialogs included, inside InitInstance.
#pragma once

#include <windows.h>

class CWinApp {
 public:
  // Registers the object as the program's application; define exactly one,
  // at namespace scope.
  CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // The registered application, or null when the program defines none.
  static CWinApp* Current();

  // The application's work. The base does nothing and returns true.
  virtual bool InitInstance();
};
