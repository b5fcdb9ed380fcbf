#include "app/settings_app.h"

#include <commctrl.h>

#include "app/named_mutex.h"
#include "app/settings_dlg.h"

namespace {

// Held while the tool runs; released by its destructor at process exit.
CNamedMutex toolMutex("Kestal Software PLIX CONFIG");
// Held by the running game; only probed.
constexpr char kGameMutexName[] = "Kestal Software PLIX INTERFACE";

// Declared after the mutex so it is destroyed first.
CSettingsApp theApp;

}  // namespace

bool CSettingsApp::InitInstance() {
  if (!toolMutex.Acquire()) return false;
  if (!CNamedMutex::Probe(kGameMutexName)) return false;

  ::InitCommonControls();
  CWinApp::InitInstance();

  CSettingsDlg dialog(nullptr);
  dialog.DoModal();
  // Only now: shown from inside the window's destruction, the box's modal
  // loop would hand anything still queued to a half-destroyed dialog.
  if (dialog.SaveFailed()) dialog.ReportSaveFailure();
  return false;
}
