/*
 * Reruns this test executable under another uid through a Unix shell and turns the outcome into a
 * gtest result. Player::Run joins quoted words into one command line, waits for it, then judges
 * both the exit status and the text found in the work folder's "out". The other helpers quote
 * words, run commands and read variables the same way for the cases themselves.
 */
#include "tests/e2e/save_player.h"

#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/tool_process.h"

Player::Player() {
  std::random_device seed;
  // Gives 20000 to 59999, since the remainder runs from 0 to 39999.
  uid = 20000 + seed() % 40000;
}

::testing::AssertionResult Player::Run(const std::wstring& test, const std::vector<std::wstring>& vars,
                                       DWORD timeoutMs) const {
  OpenTempFolder work;
  wchar_t self[MAX_PATH] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // GetModuleFileNameW returns the buffer size when the path was cut, so n equal to MAX_PATH is a
  // failure too.
  if (!work.Ok() || n == 0 || n >= MAX_PATH) return ::testing::AssertionFailure() << "no folder for the player";
  std::wstring command = Quoted(PLIX_E2E_AS_PLAYER) + L" " + std::to_wstring(uid) + L" " +
                         std::to_wstring(kPlayersGid) + L" " + Quoted(L"C:\\") + L" " + Quoted(work.Path());
  command += L" " + ShellWord(L"PLIX_E2E_TOOL=" + ToolExePath());
  for (const std::wstring& var : vars) command += L" " + ShellWord(var);
  command += L" " + Quoted(self) + L" " + ShellWord(L"--gtest_filter=" + test);
  const int rc = RunUnixCommand(command, nullptr, timeoutMs);
  std::string said;
  ReadFileBytes(std::filesystem::path(work.Path()) / "out", said);
  std::cout << "the player (uid " << uid << ") said:\n" << said << std::endl;
  if (rc != 0) return ::testing::AssertionFailure() << "the player's run ended with " << rc;
  // Exit status 0 is not enough: gtest also returns it when the filter matches no test or the case
  // skips.
  if (said.find("[  PASSED  ] 1 test.") == std::string::npos || said.find("[  SKIPPED ]") != std::string::npos)
    return ::testing::AssertionFailure() << "the player's case did not run";
  return ::testing::AssertionSuccess();
}

std::wstring PlayerVar(const wchar_t* name) {
  wchar_t value[2048];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 2048);
  // For a value that does not fit, n is the size needed, 2048 or more, and the buffer is not
  // usable.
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
