// Hover help: one common-controls tooltip owned by a dialog, with a tool for
// each of its buttons that has a text in the shown language's string table
// (string IDS_TIP_BASE + the button's id). The tooltip goes with the dialog.
#pragma once

#include <windows.h>

// Adds the tooltip to dialog (after its controls exist). Null when the
// tooltip could not be made; the dialog works on without it.
HWND AddButtonTips(HWND dialog);
