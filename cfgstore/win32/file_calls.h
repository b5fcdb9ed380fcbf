// The Win32 half's FileCalls, for the portable journal. Internal to the store.
#pragma once

#include "cfgstore/file_calls.h"

namespace file_access {

const FileCalls& Win32FileCalls();

}  // namespace file_access
