// What the unit tests, the smoke test and the end-to-end suite all need:
// whole files byte for byte, a fresh folder removed with everything in it,
// whether we run under Wine, and the names of the two mutexes. Header only
// and without GoogleTest, so every test program of every tree can use it.
// Paths are std::filesystem paths: from UTF-8 with std::filesystem::u8path,
// or wide strings on Windows, so names outside the ANSI code page work.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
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
  explicit TempFolder(const std::string& prefix) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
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
  std::filesystem::path root_;
};

#ifdef _WIN32
inline bool OnWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}
#endif
