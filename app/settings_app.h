// CSettingsApp: the tool as an application. It refuses to start, silently,
// while another copy of the tool runs or while the game runs, and otherwise
// shows the settings dialog until it is closed.
#pragma once

#include "winframe/win_app.h"

class CSettingsApp : public CWinApp {
 public:
  // Runs the guards and the dialog. Always false: the process ends when it
  // returns, whether the guards refused or the dialog was closed.
  bool InitInstance() override;
};
