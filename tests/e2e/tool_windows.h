// The windows of a process the tests started: how the e2e suite, the smoke
// test and the start-up probe find the tool's dialog. Header only, so each of
// them uses it without the others' sources.
#pragma once

#include <windows.h>

#include <cwchar>
#include <vector>

struct TopLevelQuery {
  DWORD pid;
  const wchar_t* cls;
  std::vector<HWND> found;
};

inline BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* query = reinterpret_cast<TopLevelQuery*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != query->pid || !::IsWindowVisible(window)) return TRUE;
  if (query->cls) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (std::wcscmp(name, query->cls) != 0) return TRUE;
  }
  query->found.push_back(window);
  return TRUE;
}

// Visible top-level windows of process pid, in EnumWindows order; with cls,
// only those of that window class.
inline std::vector<HWND> TopLevelWindows(DWORD pid, const wchar_t* cls = nullptr) {
  TopLevelQuery query{pid, cls, {}};
  ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

// The first visible dialog-class (#32770) window of process pid, or null. A
// dialog is shown only once its initialisation is done.
inline HWND FindProcessDialog(DWORD pid) {
  const std::vector<HWND> dialogs = TopLevelWindows(pid, L"#32770");
  return dialogs.empty() ? nullptr : dialogs.front();
}
