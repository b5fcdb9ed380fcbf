// The benchmark: the dialog's editing run on plix.cfg files from realistic
// to 16 MB beside the floor of reading and saving the same bytes (medians of
// wall and CPU time per run as counters), and the formatter and full-width
// conversion beside what they replace.
//
//   plix_bench [--workdir=DIR] [Google Benchmark flags]
//
// DIR (default TMPDIR or /tmp) should be on a real disk: saves sync.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cfg_fixture.h"
#include "bench/edit_run.h"
#include "textutil/format.h"
#include "textutil/fullwidth.h"

namespace {

struct CfgFile {
  const char* name;
  size_t bytes;  // 0: the realistic file
  std::string path;
  size_t size = 0;
};

std::vector<CfgFile> files = {
    {"realistic", 0, "", 0}, {"64K", 64 << 10, "", 0}, {"1M", 1 << 20, "", 0},
    {"16M", 16 << 20, "", 0}};

size_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The editing run and its floor taken in turn on the same file, so both see
// the same disk and the same load; the iteration time is the editing run's.
// Both orders alternate, so neither always follows the other's save.
void EditBesideFloor(benchmark::State& state, const CfgFile& file) {
  std::vector<double> edit, floor, editCpu, floorCpu;
  bool editFirst = true;
  for (auto _ : state) {
    double wall[2], cpu[2];
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
      const bool isEdit = (k == 0) == editFirst;
      const double w0 = WallSeconds(), c0 = CpuSeconds();
      ok = (isEdit ? EditRun(file.path) : FloorRun(file.path)) && ok;
      wall[isEdit ? 0 : 1] = WallSeconds() - w0;
      cpu[isEdit ? 0 : 1] = CpuSeconds() - c0;
    }
    if (!ok) {
      state.SkipWithError("the run failed");
      break;
    }
    editFirst = !editFirst;
    state.SetIterationTime(wall[0]);
    edit.push_back(wall[0]);
    floor.push_back(wall[1]);
    editCpu.push_back(cpu[0]);
    floorCpu.push_back(cpu[1]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size));
  state.counters["file_bytes"] = static_cast<double>(file.size);
  state.counters["edit_s"] = Median(edit);
  state.counters["floor_s"] = Median(floor);
  state.counters["edit_cpu_s"] = Median(editCpu);
  state.counters["floor_cpu_s"] = Median(floorCpu);
}

void FormatTextD(benchmark::State& state) {
  char text[256];
  int value = 0;
  for (auto _ : state) {
    FormatText(text, "%d", value);
    benchmark::DoNotOptimize(text);
    value = (value + 1) & 3;
  }
}

void SnprintfD(benchmark::State& state) {
  char text[256];
  int value = 0;
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "%d", value);
    benchmark::DoNotOptimize(text);
    value = (value + 1) & 3;
  }
}

// ASCII, half-width katakana, double-byte kanji and control bytes mixed as
// in a game's texts.
std::string MixedText(size_t bytes) {
  static const char kPiece[] =
      "Stage 12: \xb6\xde\xd9\xb0\xcc\xdf \x8a\xbf\x8e\x9a\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67"
      "\tHP=100/100 (x2)\r\n";
  std::string text;
  while (text.size() + sizeof kPiece - 1 <= bytes) text += kPiece;
  return text;
}

void ToFullWidthMixed(benchmark::State& state) {
  const std::string text = MixedText(64 << 10);
  std::vector<char> out(2 * text.size() + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ToFullWidth(out.data(), text.c_str()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::string workdir;
  if (const char* tmp = std::getenv("TMPDIR")) workdir = tmp;
  if (workdir.empty()) workdir = "/tmp";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--workdir=", 10) == 0) {
      workdir = argv[i] + 10;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  // The runs measure the store, not glibc handing memory back between
  // them: by default a free next to a large free top returns it to the
  // system, and the next 16 MB run pages it all in again (13k faults, each
  // slow on a virtual machine). Memory is kept, as in a long-lived process.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);

  for (CfgFile& file : files) {
    file.path = workdir + "/plix-" + file.name + ".cfg";
    const bool ok = file.bytes == 0 ? WriteWholeFile(file.path, RealisticCfg())
                                    : WriteLargeCfg(file.path, file.bytes);
    if (!ok) {
      std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
      return 1;
    }
    file.size = FileSize(file.path);
  }
  for (const CfgFile& file : files) {
    benchmark::RegisterBenchmark((std::string("edit/") + file.name).c_str(),
                                 [&file](benchmark::State& s) { EditBesideFloor(s, file); })
        ->UseManualTime()
        ->MinTime(file.bytes >= (16u << 20) ? 3.0 : 1.0)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("FormatText %d", FormatTextD);
  benchmark::RegisterBenchmark("snprintf %d", SnprintfD);
  benchmark::RegisterBenchmark("ToFullWidth mixed 64K", ToFullWidthMixed);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const CfgFile& file : files) std::remove(file.path.c_str());
  return 0;
}
