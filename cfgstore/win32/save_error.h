// The system's reason a save failed, kept for LastSaveError. Internal to
// the store.
#pragma once

#include <windows.h>

#include "cfgstore/file_access_shared.h"

namespace file_access {

void StartSave();
// Notes the reason of a failing step (GetLastError, or a general failure
// when there is none) and fails.
bool Failed();
bool Fail(DWORD error);
// The result, with the reason cleared when it is not a failure.
SaveResult EndSave(SaveResult result);

}  // namespace file_access
