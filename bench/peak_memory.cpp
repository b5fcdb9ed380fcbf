// One editing run in a process of its own: prints how far the run raised
// the process's peak resident memory above what it held before.
//
//   plix_peak PATH [BYTES]   (with BYTES, first writes a large file there)
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/cfg_fixture.h"
#include "bench/edit_run.h"

namespace {

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plix_peak PATH [BYTES]\n");
    return 2;
  }
  const std::string path = argv[1];
  if (argc > 2 && !WriteLargeCfg(path, std::strtoull(argv[2], nullptr, 10))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 1;
  const long before = PeakKb();
  const bool ok = EditRun(path);
  const long after = PeakKb();
  std::printf("file_bytes=%lld baseline_kb=%ld peak_kb=%ld run_kb=%ld ok=%d\n",
              static_cast<long long>(st.st_size), before, after, after - before, ok ? 1 : 0);
  return ok ? 0 : 1;
}
