// The tool's dialog and strings in one language, read from the exe under
// test itself (PLIX_E2E_TOOL), so the cases compare the window with what the
// exe carries and not with a copy of the scripts' texts.
#pragma once

#include <windows.h>

#include <string>

#include "tests/dialog_resource.h"

// Dialog 102 in language; false with *error saying why.
bool ToolDialog(LANGID language, DialogTemplate* dialog, std::string* error);

// String id of language's table; false when the exe has none.
bool ToolString(LANGID language, int id, std::wstring* text);

inline std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
