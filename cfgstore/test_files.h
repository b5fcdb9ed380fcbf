// Real files for the store's tests: a fresh folder (with a Japanese name, so
// the UTF-8 path conversion is exercised) and byte-exact helpers over UTF-8
// paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfgstore/file_access_test_seams.h"
#include "tests/test_support.h"

#ifdef _WIN32
#include <windows.h>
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

// The rights helpers over UTF-8 paths.
inline std::string DaclText(const std::string& path) { return DaclText(fs::u8path(path)); }
inline bool SetDacl(const std::string& path, const wchar_t* sddl) { return SetDacl(fs::u8path(path), sddl); }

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
    unix_ = UnixPath(fs::u8path(path));
    if (unix_.empty()) {
      made_ = CreateSymbolicLinkW(fs::u8path(path).c_str(), fs::u8path(target).c_str(),
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
      return;
    }
    WriteFileBytes(fs::u8path(real), "");
    StartUnixProgram(L"Z:\\bin\\ln -s \"" + fs::u8path(target).wstring() + L"\" \"" + unix_ + L"\"");
    made_ = WaitOpens(path, true) && DeleteFileW(fs::u8path(real).c_str()) && WaitOpens(path, false);
  }
  ~DanglingLink() {
    if (unix_.empty()) {
      if (made_) DeleteFileW(fs::u8path(path_).c_str());
      return;
    }
    StartUnixProgram(L"Z:\\bin\\rm -f \"" + unix_ + L"\"");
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
  std::wstring unix_;
  bool made_ = false;
};
#endif
