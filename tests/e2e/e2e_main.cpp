// The suite's entry point: checks that the tool is there and that no other
// copy of it runs in this session before any case starts one, and sets up
// Wine for quick runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/tool_process.h"
#include "tests/e2e/user_setting.h"
#include "tests/test_support.h"

namespace {

// True when no process holds the tool's own mutex.
bool ToolMutexFree() {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kToolMutexName);
  if (!mutex) return true;
  const DWORD wait = ::WaitForSingleObject(mutex, 0);
  const bool free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  if (free) ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  return free;
}

class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::wstring exe = ToolExePath();
    ASSERT_NE(::GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the tool under test is missing: " << Narrow(exe);
    const ULONGLONG end = ::GetTickCount64() + kExitTimeoutMs;
    while (!ToolMutexFree() && ::GetTickCount64() < end) ::Sleep(50);
    ASSERT_TRUE(ToolMutexFree()) << "another plixcfg holds its mutex in this session; "
                                    "every case would be refused";
    // Without a window manager (Xvfb) Wine waits 2 s for the manager's
    // answer whenever a managed window goes away, so every close of the
    // tool would take that long. For the run the tool's windows are made
    // unmanaged (a setting of this exe name only).
    if (OnWine()) {
      // The session's desktop outlives each run (scripts/wine-env.sh), and
      // with it the pointer where an earlier run's click left it: over a
      // button of the next dialog, whose tooltip would then show in its
      // pictures. Each run starts with it in the corner, as a new desktop has it.
      ::SetCursorPos(0, 0);
      static const wchar_t kUnmanaged[] = L"N";
      unmanaged = std::make_unique<ScopedUserSetting>(
          L"Software\\Wine\\AppDefaults\\plixcfg.exe\\X11 Driver", L"Managed", REG_SZ, kUnmanaged,
          static_cast<DWORD>(sizeof kUnmanaged));
    }
  }
  void TearDown() override {
    unmanaged.reset();
    // scripts/test reports the slowest of all runs.
    std::printf("slowest window: %llu ms of %lu\n", static_cast<unsigned long long>(SlowestWindowMs()),
                static_cast<unsigned long>(kWindowTimeoutMs));
  }

 private:
  std::unique_ptr<ScopedUserSetting> unmanaged;
};

}  // namespace

int main(int argc, char** argv) {
  // CMake reads the list of cases from stdout: lines must end in LF alone.
  _setmode(_fileno(stdout), _O_BINARY);
  // Unbuffered: a run that Wine ends abruptly still shows how far it got
  // (into a pipe the C runtime would otherwise hold it all until exit).
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);
  return RUN_ALL_TESTS();
}
