/*
 * Takes a named mutex with a zero wait, so the answer comes at once.
 */
#include "app/named_mutex.h"

namespace {
bool Owned(DWORD wait) { return wait != WAIT_TIMEOUT && wait != WAIT_FAILED; }
}  // namespace

bool CNamedMutex::Acquire() {
  if (handle_ == nullptr) {
    // FALSE creates it unowned, so new or already existing, ownership comes only from the wait.
    handle_ = ::CreateMutexA(nullptr, FALSE, name_);
    if (handle_ == nullptr) return false;
  }
  lastWait_ = ::WaitForSingleObject(handle_, 0);
  return Owned(lastWait_);
}

bool CNamedMutex::Probe(const char* name) {
  HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return false;
  const DWORD wait = ::WaitForSingleObject(mutex, 0);
  ::ReleaseMutex(mutex);
  return Owned(wait);
}

void CNamedMutex::Release() {
  if (handle_ == nullptr) return;
  ::ReleaseMutex(handle_);
  ::CloseHandle(handle_);
  // Lets a later Acquire open the mutex again.
  handle_ = nullptr;
}
