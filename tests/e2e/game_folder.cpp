#include "tests/e2e/game_folder.h"

#include <windows.h>

#include <algorithm>

#include "tests/e2e/tool_process.h"
#include "tests/file_bytes.h"

namespace {

// A folder made anew for one case. Wine reuses process ids from run to run,
// so a folder that a failed run left behind is passed over, not reused.
std::wstring NewRoot() {
  static unsigned counter = 0;
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
  std::wstring base = (n > 0 && n <= MAX_PATH) ? std::wstring(temp, n) : L"C:\\";
  if (base.back() != L'\\') base += L'\\';
  base += L"plix-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (int tries = 0; tries < 100; ++tries) {
    const std::wstring root = base + std::to_wstring(++counter);
    if (::CreateDirectoryW(root.c_str(), nullptr)) return root;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return L"";
}

}  // namespace

bool WriteBytes(const std::wstring& path, const std::string& bytes) { return WriteFileBytes(path, bytes); }

std::string ReadBytes(const std::wstring& path, bool* missing) {
  std::string bytes;
  const bool read = ReadFileBytes(path, bytes);
  if (missing) *missing = !read;
  return read ? bytes : "<missing>";
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

GameFolder::GameFolder(const std::wstring& leaf) : root(NewRoot()), path(root) {
  ok = !root.empty();
  if (ok && !leaf.empty()) {
    path = root + L"\\" + leaf;
    ok = ::CreateDirectoryW(path.c_str(), nullptr) != 0;
  }
}

GameFolder::~GameFolder() {
  if (!root.empty()) RemoveTree(root);
}

bool GameFolder::Write(const std::wstring& name, const std::string& bytes) const {
  return WriteBytes(FilePath(name), bytes);
}

bool GameFolder::Exists(const std::wstring& name) const {
  return ::GetFileAttributesW(FilePath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string GameFolder::Read(const std::wstring& name, bool* missing) const {
  return ReadBytes(FilePath(name), missing);
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> GameFolder::Names() const { return NamesIn(path); }

std::wstring GameFolder::CopyTool() const {
  const std::wstring target = FilePath(L"plixcfg.exe");
  if (!::CopyFileW(ToolExePath().c_str(), target.c_str(), FALSE)) return L"";
  return target;
}
