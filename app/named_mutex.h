// CNamedMutex: holder of one named mutex shared with other processes, used to
// learn whether another copy of the tool (or the game) is running.
#pragma once

#include <windows.h>

class CNamedMutex {
 public:
  // name: the mutex name (ASCII), kept by pointer; nothing is opened yet.
  explicit CNamedMutex(const char* name) : name_(name) {}
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;
  // Releases the mutex if held.
  ~CNamedMutex() { Release(); }

  // Opens (or creates) the mutex on first use and takes it without waiting.
  // True when this process now owns it, an abandoned one included (left by a
  // copy that died); false when another process owns it or it cannot be made.
  bool Acquire();

  // True when no other process currently owns a mutex called name; false when
  // one does or the mutex cannot be made. Its handle stays open until the
  // process ends, so the named object lives as long as the tool.
  static bool Probe(const char* name);

  // Gives up and closes the held mutex, if any; later calls do nothing.
  void Release();

 private:
  const char* name_;
  HANDLE handle_ = nullptr;
  DWORD lastWait_ = WAIT_FAILED;
};
