/*
 * Makes a case's folder inside a unique temporary root and does the file work there by full path.
 * A failure to make it is kept in ok, so a case checks Ok() before it relies on the other calls.
 */
#include "tests/e2e/game_folder.h"

#include <windows.h>

#include <algorithm>

#include "tests/e2e/tool_process.h"

GameFolder::GameFolder(const std::wstring& leaf) : root("plix-e2e"), path(root.Root().wstring()) {
  ok = root.Ok();
  if (ok && !leaf.empty()) {
    path += L"\\" + leaf;
    ok = ::CreateDirectoryW(path.c_str(), nullptr) != 0;
  }
}

bool GameFolder::Write(const std::wstring& name, const std::string& bytes) const {
  return WriteFileBytes(FilePath(name), bytes);
}

bool GameFolder::Exists(const std::wstring& name) const {
  return ::GetFileAttributesW(FilePath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  // A folder that cannot be searched gives the same empty list as one with no entries.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  // FindNextFileW promises no order, and the cases compare this list with an exact one.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> GameFolder::Names() const { return NamesIn(path); }

std::wstring GameFolder::CopyTool() const {
  const std::wstring target = FilePath(L"plixcfg.exe");
  if (!::CopyFileW(ToolExePath().c_str(), target.c_str(), FALSE)) return L"";
  return target;
}
