// The editing run on the store's Win32 file layer beside its Win32 floor,
// for scripts/bench to run under Wine: the same files and the same
// alternation as the native benchmark, one line of medians per file:
//   realistic bytes=779 edit_s=... floor_s=... journal_s=... runs=N
// floor_s is the rename floor, journal_s the floor of the save it makes.
//
//   win32_edit_bench FOLDER [MIN_SECONDS]   (default 1; three times that at 16 MB)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/cfg_fixture.h"
#include "bench/edit_run.h"

namespace {

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_edit_bench FOLDER [MIN_SECONDS]\n");
    return 2;
  }
  const std::string folder = Narrow(argv[1]);
  const double minSeconds = argc > 2 ? _wtof(argv[2]) : 1.0;
  struct Size {
    const char* name;
    size_t bytes;  // 0: the realistic file
  } sizes[] = {{"realistic", 0}, {"64K", 64 << 10}, {"1M", 1 << 20}, {"16M", 16 << 20}};
  for (const Size& size : sizes) {
    const std::string path = folder + "\\plix-" + size.name + ".cfg";
    if (!(size.bytes == 0 ? WriteWholeFile(path, RealisticCfg()) : WriteLargeCfg(path, size.bytes))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::wstring wide(argv[1]);
    wide += L"\\plix-";
    for (const char* c = size.name; *c; ++c) wide += static_cast<wchar_t>(*c);
    wide += L".cfg";
    const size_t fileBytes = GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;

    // The order rotates, so none always follows another's save.
    std::vector<double> edit, floor, journal;
    const double budget = size.bytes >= (16u << 20) ? 3 * minSeconds : minSeconds;
    const double end = Now() + budget;
    static const char* const kRuns[] = {"editing", "rename floor", "journal floor"};
    int first = 0;
    while (edit.size() < 5 || Now() < end) {
      double took[3];
      for (int k = 0; k < 3; ++k) {
        const int run = (first + k) % 3;
        const double t0 = Now();
        const bool ok = run == 0 ? EditRun(path) : run == 1 ? FloorRun(path) : JournalFloorRun(path);
        if (!ok) {
          std::fprintf(stderr, "the %s run failed on %s\n", kRuns[run], path.c_str());
          return 1;
        }
        took[run] = Now() - t0;
      }
      first = (first + 1) % 3;
      edit.push_back(took[0]);
      floor.push_back(took[1]);
      journal.push_back(took[2]);
    }
    std::printf("%s bytes=%zu edit_s=%.9f floor_s=%.9f journal_s=%.9f runs=%zu\n", size.name, fileBytes,
                Median(edit), Median(floor), Median(journal), edit.size());
    std::fflush(stdout);
    DeleteFileW(wide.c_str());
  }
  return 0;
}
