// Killed in the middle of its save: the tool terminated at seeded random
// moments after a close that applied a change, spread over the save's own
// time as an unkilled run measures it, then started and closed once more
// (the run a player makes next, which repairs what the kill left). The name
// then holds the old or the new bytes whole and nothing else is left in the
// folder, for an ordinary 16 MB plix.cfg, a hard-linked one and one in a
// folder that allows no new file. PLIX_E2E_SEED repeats a run's moments.
#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/save_player.h"
#include "tests/e2e/tool_run.h"

namespace {

constexpr int kKills = 20;
constexpr std::size_t kCfgBytes = 16u << 20;
// A 16 MB file is read, parsed and written at each start and close; under
// qemu and a loaded machine that takes far longer than a dialog's wait.
constexpr DWORD kLongWaitMs = 120000;

// The 16 MB of other settings after the window's section.
std::string LargeTail() {
  std::string tail = "[STAGE_INFO]\r\n";
  for (unsigned line = 0; tail.size() < kCfgBytes; ++line) tail += "SCENE_" + std::to_string(line) + "_SEEN=1\r\n";
  return tail;
}

// Where the file sits: its folder, and for a hard-linked one its other name
// (outside the folder, so the folder's names are the tool's alone).
struct Place {
  std::wstring folder;
  std::wstring link;
  std::wstring Cfg() const { return folder + L"\\plix.cfg"; }
};

// Puts the old bytes back under the name (and the link), in the file itself:
// a folder that allows no new file allows no new name either. What an
// earlier run left is removed, so each run's leftovers are its own.
::testing::AssertionResult Reset(const Place& place, const std::string& bytes) {
  for (const std::wstring& name : NamesIn(place.folder))
    if (name != L"plix.cfg") ::DeleteFileW((place.folder + L"\\" + name).c_str());
  if (!place.link.empty()) {
    ::DeleteFileW(place.link.c_str());
    ::DeleteFileW(place.Cfg().c_str());
  }
  if (!WriteFileBytes(place.Cfg(), bytes)) return ::testing::AssertionFailure() << "cannot write plix.cfg";
  if (!place.link.empty() && !::CreateHardLinkW(place.link.c_str(), place.Cfg().c_str(), nullptr))
    return ::testing::AssertionFailure() << "cannot link plix.cfg, error " << ::GetLastError();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Open(ToolProcess& tool, const Place& place, HWND* dialog) {
  if (!tool.Start(ToolExePath(), place.folder))
    return ::testing::AssertionFailure() << "cannot start the tool: " << Narrow(tool.Error());
  *dialog = tool.WaitDialog(kLongWaitMs);
  if (!*dialog) return ::testing::AssertionFailure() << "no dialog";
  // The 16 MB may still be on its way in, and the clicks' own wait is a
  // dialog's.
  if (!WaitAnswering(*dialog, kLongWaitMs)) return ::testing::AssertionFailure() << "the dialog does not answer";
  return ::testing::AssertionSuccess();
}

// What a tool that did not end shows: a box's texts, or its status line.
std::string Showing(ToolProcess& tool, HWND dialog) {
  HWND shown = tool.WaitOtherDialog(dialog, 0);
  if (!shown) shown = ::GetDlgItem(dialog, IDC_STATUS);
  std::wstring all;
  for (HWND child = ::GetWindow(shown, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    all += WindowText(child) + L" ";
  return Narrow(all.empty() ? WindowText(shown) : all);
}

// What is wrong with bytes that are neither old nor new.
std::string Mix(const std::string& bytes, const std::string& old, const std::string& fresh) {
  if (bytes == kUnreadable) return "no readable plix.cfg";
  auto same = [&](const std::string& other) {
    std::size_t at = 0;
    while (at < bytes.size() && at < other.size() && bytes[at] == other[at]) ++at;
    return at;
  };
  std::ostringstream out;
  out << bytes.size() << " bytes, as old up to " << same(old) << ", as new up to " << same(fresh);
  return out.str();
}

// The kills in one place, each followed by one more start and close; adds a
// failure for each run whose outcome was neither old nor new bytes whole
// with nothing else left, and prints the tally.
void KillRuns(const Place& place, unsigned seed) {
  const std::string tail = LargeTail();
  const std::string old = kWindowedCfg + tail;
  const std::string fresh = kWindowedToFullScreen + tail;

  // An unkilled run: the new bytes, and how long the save takes here.
  ASSERT_TRUE(Reset(place, old));
  ULONGLONG spreadMs = 0;
  {
    ToolProcess tool;
    HWND dialog = nullptr;
    ASSERT_TRUE(Open(tool, place, &dialog));
    Click(dialog, IDC_FULLSCREEN);
    Click(dialog, IDC_APPLY);
    const ULONGLONG start = ::GetTickCount64();
    Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
    ASSERT_TRUE(tool.WaitExit(kLongWaitMs)) << "an unkilled save did not end";
    spreadMs = ::GetTickCount64() - start;
    ASSERT_TRUE(SameBytes(fresh, ReadBytes(place.Cfg()))) << "an unkilled save";
  }

  std::mt19937 random(seed);
  std::uniform_int_distribution<ULONGLONG> moment(0, spreadMs);
  int olds = 0, news = 0, leaving = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    ASSERT_TRUE(Reset(place, old));
    const ULONGLONG atMs = moment(random);
    {
      ToolProcess tool;
      HWND dialog = nullptr;
      ASSERT_TRUE(Open(tool, place, &dialog));
      Click(dialog, IDC_FULLSCREEN);
      Click(dialog, IDC_APPLY);
      Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
      ::Sleep(static_cast<DWORD>(atMs));  // the moment of the kill, not a wait for a state
      tool.Kill();
      ASSERT_FALSE(tool.Running()) << "the tool outlived its kill";
    }
    {
      ToolProcess next;
      HWND dialog = nullptr;
      ASSERT_TRUE(Open(next, place, &dialog)) << "the start after kill " << kill;
      Close(dialog, next.MainThreadId(), CloseRoute::kExitButton);
      ASSERT_TRUE(next.WaitExit(kLongWaitMs)) << "the close after kill " << kill << " did not end; it shows "
                                              << Showing(next, dialog);
    }
    const std::string bytes = ReadBytes(place.Cfg());
    if (bytes == old) ++olds;
    if (bytes == fresh) ++news;
    EXPECT_TRUE(bytes == old || bytes == fresh)
        << "kill " << kill << " at " << atMs << " ms: " << Mix(bytes, old, fresh);
    const std::vector<std::wstring> names = NamesIn(place.folder);
    if (names != std::vector<std::wstring>{L"plix.cfg"}) ++leaving;
    EXPECT_EQ(names, std::vector<std::wstring>{L"plix.cfg"}) << "kill " << kill << " at " << atMs << " ms";
    if (!place.link.empty()) {
      EXPECT_TRUE(ReadBytes(place.link) == bytes) << "kill " << kill << ": the link is no longer the file";
    }
  }
  std::cout << "kills: seed " << seed << ", moments 0-" << spreadMs << " ms: old " << olds << ", new " << news
            << ", neither " << (kKills - olds - news) << " of " << kKills << "; other files left after " << leaving
            << std::endl;
}

unsigned Seed() {
  const std::wstring given = PlayerVar(L"PLIX_E2E_SEED");
  if (!given.empty()) return static_cast<unsigned>(std::wcstoul(given.c_str(), nullptr, 10));
  return std::random_device()();
}

enum class Kind { kOrdinary, kHardLinked, kClosedFolder };

struct KillCase : CaseRow {
  Kind kind;
};

using SaveKillTest = ::testing::TestWithParam<KillCase>;

TEST_P(SaveKillTest, LeavesOldOrNewBytesWhole) {
  const unsigned seed = Seed();
  if (GetParam().kind != Kind::kClosedFolder) {
    GameFolder folder, other;
    ASSERT_TRUE(folder.Ok() && other.Ok());
    Place place{folder.Path(), GetParam().kind == Kind::kHardLinked ? other.FilePath(L"plix.cfg") : L""};
    KillRuns(place, seed);
    return;
  }
  // Root may write anywhere: a folder that refuses new files refuses them
  // to a player, whose file in it stays writable.
  if (!OnWine()) GTEST_SKIP() << "another uid's session is Wine's";
  OpenTempFolder base;
  ASSERT_TRUE(base.Ok());
  const std::wstring game = base.Path() + L"\\closed";
  ASSERT_TRUE(::CreateDirectoryW(game.c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(game + L"\\plix.cfg", kWindowedCfg));
  Player player;
  ASSERT_TRUE(Unix(L"chmod 755 " + Quoted(game) + L" && chown " + std::to_wstring(player.Uid()) + L":" +
                   std::to_wstring(kPlayersGid) + L" " + Quoted(game + L"\\plix.cfg")));
  EXPECT_TRUE(player.Run(L"PlayerSide.KillsInAClosedFolder",
                         {L"PLIX_E2E_PLAYER_FOLDER=" + game, L"PLIX_E2E_SEED=" + std::to_wstring(seed)},
                         30 * kLongWaitMs));
  EXPECT_EQ(NamesIn(game), std::vector<std::wstring>{L"plix.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveKillTest,
                         ::testing::Values(KillCase{{"Ordinary"}, Kind::kOrdinary},
                                           KillCase{{"HardLinked"}, Kind::kHardLinked},
                                           KillCase{{"ClosedFolder"}, Kind::kClosedFolder}),
                         CaseName());

TEST(PlayerSide, KillsInAClosedFolder) {
  const std::wstring folder = PlayerVar(L"PLIX_E2E_PLAYER_FOLDER");
  if (folder.empty()) GTEST_SKIP() << "a player's run only";
  // The player may not make a name in it: else this proves nothing.
  const std::wstring probe = folder + L"\\probe";
  ASSERT_FALSE(WriteFileBytes(probe, "x")) << "the player may create files in the folder";
  KillRuns(Place{folder, L""}, Seed());
}

}  // namespace
