// Real files for the store's tests: a fresh folder (with a Japanese name, so
// the UTF-8 path conversion is exercised) and byte-exact helpers over UTF-8
// paths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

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
#endif
