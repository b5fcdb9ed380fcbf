// A temporary game folder for one case, removed with everything in it when
// the case ends (read-only files included).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

class GameFolder {
 public:
  // A fresh folder under the temporary directory; leaf, when given, names
  // the folder itself (a Japanese name, say) inside a unique parent.
  explicit GameFolder(const std::wstring& leaf = L"");
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // False when the folder could not be made (the case should stop).
  bool Ok() const { return ok; }
  const std::wstring& Path() const { return path; }
  std::wstring FilePath(const std::wstring& name) const { return path + L"\\" + name; }

  // Replaces name with exactly these bytes; false on failure.
  bool Write(const std::wstring& name, const std::string& bytes) const;
  bool Exists(const std::wstring& name) const;
  // The file's bytes, or kUnreadable.
  std::string Read(const std::wstring& name) const { return ReadBytes(FilePath(name)); }
  // The names in the folder, sorted.
  std::vector<std::wstring> Names() const;
  // Copies the tool under test into the folder; its new path, or empty.
  std::wstring CopyTool() const;

 private:
  TempFolder root;  // what goes at the end
  std::wstring path;
  bool ok = false;
};

// The names in folder, sorted.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

// Holds a file open with no sharing at all (as a scanner or a sync tool
// may), until Release or the end of the object.
struct Exclusive {
  HANDLE handle;
  explicit Exclusive(const std::wstring& path)
      : handle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;
  ~Exclusive() { Release(); }
  void Release() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  // The bytes through this handle (nobody else can open the file).
  std::string Read() const {
    std::string bytes;
    ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
  }
};
