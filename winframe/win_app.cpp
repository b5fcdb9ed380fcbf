/*
 * Holds the application object registered by its constructor and runs its InitInstance from
 * WinMain.
 */
#include "winframe/win_app.h"

namespace {
// Constant-initialized, so it is ready before namespace-scope constructors run.
CWinApp* current = nullptr;
}

CWinApp::CWinApp() { current = this; }

CWinApp::~CWinApp() {
  if (current == this) current = nullptr;
}

CWinApp* CWinApp::Current() { return current; }

bool CWinApp::InitInstance() { return true; }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (CWinApp* app = CWinApp::Current()) app->InitInstance();
  return 0;
}
