// The file a save or a repair acts on, described through the one handle it
// then acts through. Internal to the store.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "cfgstore/file_calls.h"

namespace file_access {

struct Target {
  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() { Close(); }
  void Close();

  std::wstring path;  // the file a chain of symbolic links leads to, or the name
  bool exists = false;
  DWORD attributes = 0;
  DWORD links = 1;
  uint64_t size = 0;
  FileId id = {};
  std::string security;  // owner and DACL, self-relative; read for a replace only
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool forWriting = false;  // handle reads and writes without sharing; else it reads attributes and rights only
};

enum class Found { kFile, kMissing, kRefused, kRightsUnreadable };

// Describes the file target->path leads to through one handle, left open
// in target. Each call here is a round trip to the Wine server, so it asks
// only what every way of saving needs. With forWriting the handle is first
// tried as a write in place needs it (reading and writing, no sharing), so
// the file is opened once; otherwise, or when that is refused, it is
// opened for attributes and rights only, which no sharing mode denies.
// Only a disk file is kFile: a pipe or a device of that name is kRefused.
// Without probe a name that opens as nothing is kMissing, unprobed (the
// probe makes a file of that name for a moment).
Found DescribeTarget(Target* target, bool forWriting, bool probe = true);

}  // namespace file_access
