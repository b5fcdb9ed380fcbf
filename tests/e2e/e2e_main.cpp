// The suite's entry point: checks that the tool is there and that no other
// copy of it runs in this session before any case starts one, and sets up
// Wine for quick runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/tool_process.h"

namespace {

// True when no process holds the tool's own mutex.
bool ToolMutexFree() {
  HANDLE mutex = ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"Kestal Software PLIX CONFIG");
  if (!mutex) return true;
  const DWORD wait = ::WaitForSingleObject(mutex, 0);
  const bool free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  if (free) ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
  return free;
}

bool OnWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Without a window manager (Xvfb) Wine waits 2 s for the manager's answer
// whenever a managed window goes away, so every close of the tool would take
// that long. For the run the tool's windows are made unmanaged (a setting of
// this exe name only); the old setting is put back at the end.
class UnmanagedToolWindows {
 public:
  void Set() {
    if (!OnWine() || ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0,
                                       KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                                       nullptr) != ERROR_SUCCESS) {
      key = nullptr;
      return;
    }
    DWORD size = sizeof old;
    hadOld = ::RegQueryValueExW(key, L"Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                &size) == ERROR_SUCCESS;
    oldSize = size;
    ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
  }
  void Restore() {
    if (!key) return;
    if (hadOld)
      ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), oldSize);
    else
      ::RegDeleteValueW(key, L"Managed");
    ::RegCloseKey(key);
    key = nullptr;
  }

 private:
  static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\plixcfg.exe\\X11 Driver";
  HKEY key = nullptr;
  bool hadOld = false;
  wchar_t old[64] = {};
  DWORD oldSize = 0;
};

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
    windows.Set();
  }
  void TearDown() override { windows.Restore(); }

 private:
  UnmanagedToolWindows windows;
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
