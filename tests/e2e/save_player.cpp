#include "tests/e2e/save_player.h"

#include <random>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/tool_process.h"

Player::Player() {
  std::random_device seed;
  uid = 20000 + seed() % 40000;
}

int Player::Run(const std::wstring& filter, const std::vector<std::wstring>& vars, std::string* output,
                DWORD timeoutMs) const {
  OpenTempFolder work;
  wchar_t self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (!work.Ok() || n == 0 || n >= MAX_PATH) return -1;
  std::wstring command = Quoted(PLIX_E2E_AS_PLAYER) + L" " + std::to_wstring(uid) + L" " +
                         std::to_wstring(kPlayersGid) + L" " + Quoted(L"C:\\") + L" " + Quoted(work.Path());
  command += L" " + ShellWord(L"PLIX_E2E_TOOL=" + ToolExePath());
  for (const std::wstring& var : vars) command += L" " + ShellWord(var);
  command += L" " + Quoted(self) + L" " + ShellWord(L"--gtest_filter=" + filter);
  const int rc = RunUnixCommand(command, nullptr, timeoutMs);
  if (output) ReadFileBytes(std::filesystem::path(work.Path()) / "out", *output);
  return rc;
}

std::wstring PlayerVar(const wchar_t* name) {
  wchar_t value[2048];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 2048);
  return n > 0 && n < 2048 ? value : L"";
}

::testing::AssertionResult Unix(const std::wstring& command) {
  std::string output;
  const int rc = RunUnixCommand(command, &output);
  if (rc == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Narrow(command) << ": exit status " << rc << ": " << output;
}

std::wstring ShellWord(const std::wstring& text) { return L"'" + text + L"'"; }

std::wstring Quoted(const std::wstring& path) {
  return ShellWord(!path.empty() && path[0] == L'/' ? path : UnixPath(path));
}

std::string UnixRights(const std::wstring& path) {
  std::string output;
  if (RunUnixCommand(L"stat -c '%a %u:%g' " + Quoted(path), &output) != 0) return "?";
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}
