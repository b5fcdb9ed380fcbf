/*
 * Keeps the error code of a save's latest failed step in one variable for the whole process, so
 * that after EndSave a kFailed result has a non-zero code and another result has zero.
 */
#include "cfgstore/win32/save_error.h"

namespace file_access {

namespace {

DWORD saveError = 0;

}  // namespace

void StartSave() { saveError = 0; }

bool Failed() {
  saveError = GetLastError();
  if (saveError == 0) saveError = ERROR_GEN_FAILURE;
  return false;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return Failed();
}

SaveResult EndSave(SaveResult result) {
  if (result != SaveResult::kFailed) {
    saveError = 0;
  } else if (saveError == 0) {
    saveError = ERROR_GEN_FAILURE;
  }
  return result;
}

}  // namespace file_access

uint32_t LastSaveError() { return file_access::saveError; }
