// A player other than the suite's user. The suite runs as root, whom no Unix
// right refuses, so what a right lets through or refuses is shown by a uid
// of its own in the players' group, running a case of this suite (a
// PlayerSide* case, which only a player's run starts) in a Wine session of
// its own. That case finds its folder in the environment and fails as any
// case does; the caller prints what it said.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

// The players' group: Debian's games, so no group is made or removed.
constexpr unsigned kPlayersGid = 60;

class Player {
 public:
  // A uid no account has, so no account is made or left behind.
  Player();
  unsigned Uid() const { return uid; }
  // Runs this suite's case named test as the player, with vars (NAME=VALUE)
  // in its environment and the exe under test passed on, and prints what it
  // said. Success when that case ran and passed within timeoutMs: a skip
  // (its variables lost on the way) proves nothing.
  ::testing::AssertionResult Run(const std::wstring& test, const std::vector<std::wstring>& vars,
                                 DWORD timeoutMs) const;

 private:
  unsigned uid;
};

// A player case's variable, empty outside a player's run.
std::wstring PlayerVar(const wchar_t* name);

// A folder every uid may enter (under /tmp), removed with all in it at the
// end; the place of a player case's game folder.
class OpenTempFolder {
 public:
  OpenTempFolder() : folder("plix-player", L"Z:\\tmp") {}
  bool Ok() const { return folder.Ok(); }
  std::wstring Path() const { return folder.Root().wstring(); }

 private:
  TempFolder folder;
};

// Runs a Unix command line (RunUnixCommand) and waits for it; false, with
// what it printed, when it failed.
::testing::AssertionResult Unix(const std::wstring& command);
// Text in single quotes for the shell (it holds none).
std::wstring ShellWord(const std::wstring& text);
// A path's Unix form in single quotes for the shell; a Unix path stays.
std::wstring Quoted(const std::wstring& path);
// The file's Unix mode (octal), owner and group, "664 0:60"; "?" when unknown.
std::string UnixRights(const std::wstring& path);
