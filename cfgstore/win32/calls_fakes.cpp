// The store's test variant of the Win32 calls: the real calls, with the
// faults the tests arm (a full disk, a refused replace, a kill at a given
// step, a closed folder, a lock another copy holds, Wine or not).
#include <cwchar>
#include <string>

#include "cfgstore/file_access_test_seams.h"
#include "cfgstore/win32/calls.h"

extern "C" DWORD WINAPI RtlComputeCrc32(DWORD crc, const BYTE* data, INT size);

namespace {

// Bytes that writes may still put on disk before the disk counts as full; -1 sets no limit.
int64_t writeBudget = -1;
ReplaceFault replaceFault = ReplaceFault::kNone;
void (*retryHook)(void*) = nullptr;
void* retryHookContext = nullptr;
int killAfter = -1;
// Counts even while no kill is armed, so that a test can learn how many steps a save takes.
int changes = 0;
int underWine = -1;
bool lockHeld = false;
std::wstring closedFolder;

// True when this call, one that changes a file, dies with the process.
bool Killed() {
  // With killAfter 2, the calls that find changes at 0 and 1 go on; the third finds 2 and fails,
  // and so does each later one until the count is reset, as a dead process makes no more changes.
  const bool dead = killAfter >= 0 && changes >= killAfter;
  ++changes;
  if (dead) SetLastError(ERROR_PROCESS_ABORTED);
  return dead;
}

const wchar_t* Plain(const wchar_t* path) { return std::wcsncmp(path, L"\\\\?\\", 4) == 0 ? path + 4 : path; }

bool InClosedFolder(const wchar_t* path) {
  if (closedFolder.empty()) return false;
  std::wstring name = Plain(path);
  const size_t slash = name.find_last_of(L'\\');
  return slash != std::wstring::npos && lstrcmpiW(name.substr(0, slash + 1).c_str(), closedFolder.c_str()) == 0;
}

HANDLE WINAPI FakeCreateFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                             DWORD disposition, DWORD flags, HANDLE templateFile) {
  if (disposition != OPEN_EXISTING && disposition != TRUNCATE_EXISTING) {
    // Checked before Killed(), so a create refused by the closed folder is not counted as a step.
    if (InClosedFolder(name)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (Killed()) return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI FakeWriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (Killed()) return FALSE;
  // With a budget of 10, a write of 6 leaves 4; a following write of 8 puts 4 bytes on disk,
  // reports them and fails. A write that exactly fits still succeeds and leaves 0.
  if (writeBudget >= 0 && static_cast<uint64_t>(writeBudget) < size) {
    const DWORD allowed = static_cast<DWORD>(writeBudget);
    // The fault fires once: later writes have no limit until a test arms it again.
    writeBudget = -1;
    DWORD done = 0;
    if (allowed > 0) WriteFile(file, data, allowed, &done, overlapped);
    if (written) *written = done;
    // Set after the partial write, which could otherwise leave its own error code in place.
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  if (writeBudget >= 0) writeBudget -= size;
  return WriteFile(file, data, size, written, overlapped);
}

BOOL WINAPI FakeFlushFileBuffers(HANDLE file) { return Killed() ? FALSE : FlushFileBuffers(file); }

BOOL WINAPI FakeSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID data, DWORD size) {
  return Killed() ? FALSE : SetFileInformationByHandle(file, kind, data, size);
}

BOOL WINAPI FakeLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high, LPOVERLAPPED at) {
  // Fails at once whatever the flags say, and counts as no step, because a lock leaves the file's
  // contents alone.
  if (lockHeld) {
    SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return LockFileEx(file, flags, reserved, low, high, at);
}

BOOL WINAPI FakeSetKernelObjectSecurity(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR security) {
  return Killed() ? FALSE : SetKernelObjectSecurity(object, what, security);
}

BOOL WINAPI FakeMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return Killed() ? FALSE : MoveFileExW(from, to, flags);
}

BOOL WINAPI FakeReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                            LPVOID reserved) {
  if (Killed()) return FALSE;
  // Taken and cleared before use, so one armed fault spoils one replace and the next attempt
  // reaches the system. A killed call returns earlier and leaves the fault armed.
  const ReplaceFault fault = replaceFault;
  replaceFault = ReplaceFault::kNone;
  switch (fault) {
    case ReplaceFault::kNone:
      break;
    case ReplaceFault::kHeld:
      // Both faults return before ReplaceFileW, so the two files stay as they were and only the
      // error code tells the cases apart.
      SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
      return FALSE;
    case ReplaceFault::kRefused:
      SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
      return FALSE;
  }
  return ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI FakeCreateDirectory(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
  return Killed() ? FALSE : CreateDirectoryW(name, security);
}

void WINAPI FakeSleep(DWORD ms) {
  // Runs before the pause, so whatever the hook changes is already in place when the caller tries
  // again.
  if (retryHook) retryHook(retryHookContext);
  Sleep(ms);
}

// Negative asks the real system, 0 plays Windows and any other value plays Wine.
bool FakeUnderWine() { return underWine < 0 ? file_access::RunsUnderWine() : underWine != 0; }

// Reads, queries, searches and closes stay real even after a simulated kill, so handles are still
// released. Order follows the fields of Win32Calls.
const file_access::Win32Calls kFakes = {FakeCreateFile,
                                        ReadFile,
                                        FakeWriteFile,
                                        FakeFlushFileBuffers,
                                        FakeSetFileInformationByHandle,
                                        GetFileInformationByHandle,
                                        NtQueryInformationFile,
                                        GetFileInformationByHandleEx,
                                        GetFileSizeEx,
                                        GetFileType,
                                        GetFinalPathNameByHandleW,
                                        FakeLockFileEx,
                                        GetKernelObjectSecurity,
                                        FakeSetKernelObjectSecurity,
                                        FakeMoveFileEx,
                                        FakeReplaceFile,
                                        FakeCreateDirectory,
                                        FindFirstFileW,
                                        FindNextFileW,
                                        FindClose,
                                        CloseHandle,
                                        FakeSleep,
                                        FakeUnderWine,
                                        RtlComputeCrc32};

}  // namespace

namespace file_access {

// Defines the same function as calls.cpp, so a program can link only one of the two files.
bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

const Win32Calls& Win32() { return kFakes; }

}  // namespace file_access

void SetWriteFaultForTest(int64_t bytes) { writeBudget = bytes < 0 ? -1 : bytes; }

void SetReplaceFaultForTest(ReplaceFault fault) { replaceFault = fault; }

// The context is kept as a bare pointer, so it must outlive the hook; a null hook turns it off.
void SetRetryHookForTest(void (*hook)(void* context), void* context) {
  retryHook = hook;
  retryHookContext = context;
}

// Returns the steps counted since the previous call and starts again from 0. After a run with -1,
// a result of 7 means that 0 to 6 each stop the same run at a different step.
int SetKillAfterForTest(int steps) {
  const int made = changes;
  killAfter = steps;
  changes = 0;
  return made;
}

void SetUnderWineForTest(int wine) { underWine = wine; }

// Keeps its own copy; an empty string closes no folder.
void SetClosedFolderForTest(const std::wstring& folder) { closedFolder = folder; }

void SetLockHeldForTest(bool held) { lockHeld = held; }
