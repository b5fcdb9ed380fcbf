// Real files for the store's tests: a fresh folder (with a Japanese name, so
// the UTF-8 path conversion is exercised) and byte-exact helpers over UTF-8
// paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#endif

namespace fs = std::filesystem;

class TempDir : public TempFolder {
 public:
  TempDir() : TempFolder("cfgstore-\xe8\xa8\xad\xe5\xae\x9a") {
    if (!Ok()) ADD_FAILURE() << "no temporary folder";
  }

  // UTF-8 path of an entry in the folder.
  std::string Path(const std::string& name) const { return (Root() / fs::u8path(name)).u8string(); }

  // Names in the folder, to prove no temporary file was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(Root())) names.push_back(entry.path().filename().u8string());
    return names;
  }
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileBytes(fs::u8path(path), bytes)) << path;
}

// The bytes of the file at a UTF-8 path.
inline std::string ReadBytes(const std::string& path) { return ReadBytes(fs::u8path(path)); }

// Clears every write permission (on Windows, sets FILE_ATTRIBUTE_READONLY).
inline void MakeReadOnly(const std::string& path) {
  fs::permissions(fs::u8path(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

#ifdef _WIN32
// Opens the file without sharing, as another program holding it would.
inline HANDLE HoldWithoutSharing(const std::string& path) {
  return CreateFileW(fs::u8path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file's DACL as SDDL text ("D:P(A;;FA;;;SY)..."), its protection
// included, read back by name; "?" when it cannot be read.
inline std::string DaclText(const std::string& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  std::wstring wide = fs::u8path(path).wstring();
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return "?";
  LPSTR text = nullptr;
  std::string result = "?";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr)) {
    result = text;
    LocalFree(text);
  }
  LocalFree(sd);
  return result;
}

// Sets the file's DACL from SDDL text; a "D:P" DACL is set protected.
inline bool SetDacl(const std::string& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool ok = GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) &&
            GetSecurityDescriptorControl(sd, &control, &revision);
  std::wstring wide = fs::u8path(path).wstring();
  const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | (control & SE_DACL_PROTECTED
                                                                     ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION);
  ok = ok && SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  LocalFree(sd);
  return ok;
}

// Under Wine, the Unix path of a Windows path; empty elsewhere.
inline std::string UnixPathUnderWine(const std::string& path) {
  using ToUnix = char* (*)(const wchar_t*);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto toUnix = kernel ? reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
                             GetProcAddress(kernel, "wine_get_unix_file_name")))
                       : nullptr;
  char* unix = toUnix ? toUnix(fs::u8path(path).c_str()) : nullptr;
  if (!unix) return "";
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Runs a Unix program from Wine; its end cannot be seen from here, so the
// caller waits for what it makes.
inline void RunUnix(const std::string& commandLine) {
  std::wstring line = fs::u8path(commandLine).wstring();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
  WaitForSingleObject(info.hProcess, 5000);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

// Waits (a few seconds at most) until the name opens as a file, or not.
inline bool WaitOpens(const std::string& path, bool opens) {
  std::wstring wide = fs::u8path(path).wstring();
  for (int i = 0; i < 250; ++i) {
    if ((GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) == opens) return true;
    Sleep(20);
  }
  return false;
}

// A symbolic link named path leading to target (a name in its folder) that
// does not exist, removed at the end. Under Wine a Unix program makes it
// (Wine's CreateSymbolicLinkW makes nothing): first to an existing file,
// which is then deleted, so that its arrival can be seen.
class DanglingLink {
 public:
  DanglingLink(const std::string& path, const std::string& target) : path_(path) {
    const std::string folder = fs::u8path(path).parent_path().u8string();
    const std::string real = (fs::u8path(folder) / fs::u8path(target)).u8string();
    unix_ = UnixPathUnderWine(path);
    if (unix_.empty()) {
      made_ = CreateSymbolicLinkW(fs::u8path(path).c_str(), fs::u8path(target).c_str(),
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
      return;
    }
    WriteFileBytes(fs::u8path(real), "");
    RunUnix("Z:\\bin\\ln -s \"" + target + "\" \"" + unix_ + "\"");
    made_ = WaitOpens(path, true) && DeleteFileW(fs::u8path(real).c_str()) && WaitOpens(path, false);
  }
  ~DanglingLink() {
    if (unix_.empty()) {
      if (made_) DeleteFileW(fs::u8path(path_).c_str());
      return;
    }
    RunUnix("Z:\\bin\\rm -f \"" + unix_ + "\"");
    // Gone when the name can be created again.
    for (int i = 0; i < 250; ++i) {
      HANDLE probe = CreateFileW(fs::u8path(path_).c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return;
      }
      Sleep(20);
    }
  }
  DanglingLink(const DanglingLink&) = delete;
  DanglingLink& operator=(const DanglingLink&) = delete;
  bool Made() const { return made_; }

 private:
  std::string path_;
  std::string unix_;
  bool made_ = false;
};
#endif
