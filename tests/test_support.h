// What the unit tests, the smoke test and the end-to-end suite all need:
// whole files byte for byte, a fresh folder removed with everything in it,
// whether we run under Wine, the Unix side of a Wine run, a file's DACL,
// and the names of the two mutexes. Header only
// and without GoogleTest, so every test program of every tree can use it.
// Paths are std::filesystem paths: from UTF-8 with std::filesystem::u8path,
// or wide strings on Windows, so names outside the ANSI code page work.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#endif

// The tool's own mutex, held while it runs, and the game's, only probed.
constexpr wchar_t kToolMutexName[] = L"Kestal Software PLIX CONFIG";
constexpr wchar_t kGameMutexName[] = L"Kestal Software PLIX INTERFACE";

// Replaces the file with exactly bytes; false when it cannot be written.
inline bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// Puts the file's bytes into bytes; false (bytes empty) when it cannot be
// opened or read.
inline bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.bad()) return true;
  bytes.clear();
  return false;
}

// What ReadBytes gives for a file it cannot read: no file's bytes compare
// equal to it by chance, and a failed comparison names the cause.
constexpr char kUnreadable[] = "<missing or unreadable>";

// The file's bytes, or kUnreadable.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::string bytes;
  return ReadFileBytes(path, bytes) ? bytes : std::string(kUnreadable);
}

// A folder made anew under the temporary directory, removed with everything
// in it (read-only files too) when the object goes. The name starts with
// prefix (UTF-8) and carries a random part: Wine reuses process ids from run to
// run, so a folder that a failed run left behind is passed over, not reused.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix) : TempFolder(prefix, TempDirectory()) {}
  // The same under base (a folder every user may enter, say).
  TempFolder(const std::string& prefix, const std::filesystem::path& base) {
    if (base.empty()) return;
    std::error_code error;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate =
          base / std::filesystem::u8path(prefix + "-" + std::to_string(random() % 100000000));
      if (std::filesystem::create_directory(candidate, error)) {
        root_ = candidate;
        return;
      }
      if (error) return;
    }
  }
  ~TempFolder() {
    if (root_.empty()) return;
    std::error_code ignored;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      // Never through a link: it may lead out of the folder (to a device).
      if (entry.is_symlink(ignored)) continue;
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
#ifdef _WIN32
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when no folder could be made (the test should stop).
  bool Ok() const { return !root_.empty(); }
  const std::filesystem::path& Root() const { return root_; }

 private:
  static std::filesystem::path TempDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path() : base;
  }
  std::filesystem::path root_;
};

#ifdef _WIN32
inline bool OnWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Under Wine, the Unix path of a Windows path; empty elsewhere.
inline std::wstring UnixPath(const std::filesystem::path& path) {
  using ToUnix = char* (*)(const wchar_t*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                             ::GetProcAddress(kernel, "wine_get_unix_file_name")))
                       : nullptr;
  char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
  if (!unix) return L"";
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, unix, -1, &wide[0], n);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return wide;
}

// Starts a Unix program (chmod, ln, rm: what Wine's own calls cannot make)
// by its command line, Z:\bin\... Under Wine its handle tells neither its
// end nor its exit code, so the caller waits for what it makes.
inline bool StartUnixProgram(std::wstring commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}

// Runs a shell command line under Wine as a Unix program and waits, at most
// timeoutMs, for its end: its exit status (-1 when it did not end in time or
// could not start) and, in output, what it printed. The command is quoted
// for the Windows command line by the caller: no double quotes inside, and
// single quotes for the shell. Its end is a status file it renames into
// place last, as Wine tells a Unix program's end to nobody.
inline int RunUnixCommand(const std::wstring& command, std::string* output = nullptr,
                          DWORD timeoutMs = 60000) {
  TempFolder work("plix-unix");
  const std::wstring dir = work.Ok() ? UnixPath(work.Root()) : L"";
  if (dir.empty()) return -1;
  if (!StartUnixProgram(L"Z:\\bin\\sh -c \"(" + command + L") >'" + dir + L"/out' 2>&1; echo $? >'" + dir +
                        L"/rc.part'; mv '" + dir + L"/rc.part' '" + dir + L"/rc'\""))
    return -1;
  std::string rc;
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  while (!ReadFileBytes(work.Root() / "rc", rc)) {
    if (::GetTickCount64() >= end) return -1;
    ::Sleep(20);
  }
  if (output) ReadFileBytes(work.Root() / "out", *output);
  return std::atoi(rc.c_str());
}

// The file's DACL as SDDL text ("D:P(A;;FA;;;SY)..."), its protection
// included, read back by name; "?" when it cannot be read.
inline std::string DaclText(const std::filesystem::path& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return "?";
  LPSTR text = nullptr;
  std::string result = "?";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
    result = text;
    ::LocalFree(text);
  }
  ::LocalFree(sd);
  return result;
}

// Sets the file's DACL from SDDL text; a "D:P" DACL is set protected.
inline bool SetDacl(const std::filesystem::path& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool ok = ::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) &&
            ::GetSecurityDescriptorControl(sd, &control, &revision);
  std::wstring wide = path.wstring();
  const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (control & SE_DACL_PROTECTED
                                                                     ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  ok = ok && ::SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr) ==
                 ERROR_SUCCESS;
  ::LocalFree(sd);
  return ok;
}
#endif
