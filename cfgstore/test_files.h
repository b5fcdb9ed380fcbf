// Real files for the store's tests: a fresh folder (with a Japanese name, so
// the UTF-8 path conversion is exercised) and byte-exact helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/file_bytes.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::random_device seed;
    std::mt19937 random(seed());
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "cfgstore-" + std::to_string(random() % 1000000) + "-\xe8\xa8\xad\xe5\xae\x9a";
      root_ = base / fs::u8path(name);
      if (fs::create_directory(root_)) return;
    }
    ADD_FAILURE() << "no temporary folder";
  }
  ~TempDir() {
    std::error_code ignored;
    for (auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    }
    fs::remove_all(root_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // UTF-8 path of an entry in the folder.
  std::string Path(const std::string& name) const { return (root_ / fs::u8path(name)).u8string(); }

  // Names in the folder, to prove no temporary file was left behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().u8string());
    return names;
  }

 private:
  fs::path root_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(WriteFileBytes(fs::u8path(path), bytes)) << path;
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(fs::u8path(path), bytes)) << path;
  return bytes;
}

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
