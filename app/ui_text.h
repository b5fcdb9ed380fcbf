// The language the tool shows and its texts. The language is chosen once,
// on first use, from the user's UI language (app/ui_language.h); texts come
// from that language's string table in the exe, whatever the thread's own
// language is.
#pragma once

#include <windows.h>

#include <string>

// LANGID of the shown language's resources.
LANGID UiResourceLanguage();

// String id of the shown language; the fallback language's when that
// language lacks the string's block; empty when neither has it.
std::wstring UiString(int id);
