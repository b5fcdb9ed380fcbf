// Whole files read and written byte for byte, for the tests of every tree.
// Paths are std::filesystem paths: from UTF-8 with std::filesystem::u8path,
// or wide strings on Windows, so names outside the ANSI code page work.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
