// Measures how long dialog programs take from CreateProcess until their
// dialog is visible, the programs taken in turn (each round starting one
// program further on), and prints the median of each under its name:
//
//   startup_probe RUNS FOLDER NAME=PROGRAM.exe... LAST=PROGRAM.exe
//   -> NAME_ms=... (for each) NAME_over_LAST=... (for each but LAST) runs=...
//
// NAME_over_LAST is the median, over the rounds, of NAME's time divided by
// LAST's in the same round: the start-up of Wine itself drifts by tens of
// milliseconds from one second to the next, and a ratio within a round
// leaves that drift out.
//
// Each program starts in FOLDER, which gets a realistic plix.cfg, and is
// closed with WM_CLOSE once its dialog shows; the next start waits for it
// to end (the tool refuses to run beside another copy).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/cfg_fixture.h"
#include "tests/e2e/tool_windows.h"

namespace {

double Now(const LARGE_INTEGER& frequency) {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds until the dialog shows, or a negative value on failure.
double StartOnce(const std::wstring& exe, const std::wstring& folder) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const double start = Now(frequency);
  if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    return -1;
  }
  HWND dialog = nullptr;
  double shown = -1;
  while (Now(frequency) - start < 20000) {
    dialog = FindProcessDialog(process.dwProcessId);
    if (dialog) {
      shown = Now(frequency) - start;
      break;
    }
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;
  }
  if (dialog) PostMessageW(dialog, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    shown = -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Narrow(const wchar_t* w) {
  std::string s;
  for (; *w; ++w) s += static_cast<char>(*w);  // the folder path is ASCII here
  return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: startup_probe RUNS FOLDER NAME=PROGRAM.exe...\n");
    return 2;
  }
  const int runs = _wtoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "RUNS must be at least 1\n");
    return 2;
  }
  const std::wstring folder = argv[2];
  std::vector<std::string> names;
  std::vector<std::wstring> programs;
  for (int i = 3; i < argc; ++i) {
    const wchar_t* eq = std::wcschr(argv[i], L'=');
    if (!eq) {
      std::fprintf(stderr, "expected NAME=PROGRAM.exe\n");
      return 2;
    }
    names.push_back(Narrow(std::wstring(argv[i], static_cast<size_t>(eq - argv[i])).c_str()));
    programs.push_back(eq + 1);
  }
  const std::string cfg = Narrow(argv[2]) + "\\plix.cfg";
  std::vector<std::vector<double>> times(programs.size());
  // Each round starts one program further on: a start runs slower in some
  // places of a round than in others, and no program may always have the
  // same place.
  const size_t count = programs.size();
  for (int run = -1; run < runs; ++run) {  // run -1 warms the caches up
    for (size_t k = 0; k < count; ++k) {
      const size_t p = (k + static_cast<size_t>(run + 1)) % count;
      if (!WriteWholeFile(cfg, RealisticCfg())) {
        std::fprintf(stderr, "cannot write %s\n", cfg.c_str());
        return 1;
      }
      const double ms = StartOnce(programs[p], folder);
      if (ms < 0) {
        std::fprintf(stderr, "%s did not show its dialog\n", names[p].c_str());
        return 1;
      }
      if (run >= 0) times[p].push_back(ms);
    }
  }
  for (size_t p = 0; p < count; ++p) {
    std::printf("%s_ms=%.1f ", names[p].c_str(), Median(times[p]));
  }
  for (size_t p = 0; p + 1 < count; ++p) {
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) ratios.push_back(times[p][run] / times[count - 1][run]);
    std::printf("%s_over_%s=%.3f ", names[p].c_str(), names[count - 1].c_str(), Median(ratios));
  }
  std::printf("runs=%d\n", runs);
  return 0;
}
