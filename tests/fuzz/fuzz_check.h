// Shared by the fuzz targets: a failed property aborts, so libFuzzer keeps
// the input as a finding and prints the message.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(cond, ...)                                                  \
  do {                                                                         \
    if (!(cond)) {                                                             \
      std::fprintf(stderr, "%s:%d: property failed: %s\n  ", __FILE__,         \
                   __LINE__, #cond);                                           \
      std::fprintf(stderr, __VA_ARGS__);                                       \
      std::fprintf(stderr, "\n");                                              \
      std::abort();                                                            \
    }                                                                          \
  } while (0)

// Where the targets keep their temporary files: TMPDIR, else memory-backed
// /dev/shm when there is one (the store syncs every save), else /tmp.
inline std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  if (dir && *dir) return dir;
  struct stat st;
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) return "/dev/shm";
  return "/tmp";
}
