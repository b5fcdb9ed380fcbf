// The Windows way of a save: a new file beside the old one, given its
// owner and rights, put in its place in one step. Internal to the store.
#pragma once

#include <windows.h>

#include <string>

#include "cfgstore/file_access_shared.h"
#include "cfgstore/win32/target.h"

namespace file_access {

enum class Temp { kMade, kFailed, kRefused };

// A new file beside target (NAME.XXXXXXXX.new, made exclusively, so no
// name already there is followed or written over) holding the file's
// first diff.From() bytes read from `old` (when it is open) and the rest
// of the body, flushed; given the old file's owner and DACL when there is
// one. kRefused when the folder allows no new file or the rights cannot
// be given; on failure no new file is left. The system's reason stays in
// GetLastError.
Temp MakeTemp(Target& target, HANDLE old, BodyDiff& diff, std::wstring* temp);

// Puts temp in target's place in one step, retrying while another program
// holds the file. False leaves both names as they were.
bool ReplaceInOneStep(const std::wstring& target, const std::wstring& temp);

// Removes the new file made by MakeTemp after a failure, keeping the
// system's reason for that failure.
void DropTemp(const std::wstring& temp);

}  // namespace file_access
