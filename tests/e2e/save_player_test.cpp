// A plix.cfg another user owns and the players' group may write (folder
// root:games 775, file root:games 664, as a shared install sets it up), the
// tool run by a player in that group: the close saves, leaves the file's
// rights as they were and nothing else in the folder, whether it applied a
// change or not.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/save_player.h"
#include "tests/e2e/tool_run.h"

namespace {

struct GroupCase : CaseRow {
  bool applied;
};

using GroupWritableTest = ::testing::TestWithParam<GroupCase>;

TEST_P(GroupWritableTest, ThePlayersCloseSavesAndLeavesNothingElse) {
  if (!OnWine()) GTEST_SKIP() << "another uid's session is Wine's";
  const GroupCase& c = GetParam();
  OpenTempFolder base;
  ASSERT_TRUE(base.Ok());
  const std::wstring game = base.Path() + L"\\game";
  const std::wstring cfg = game + L"\\plix.cfg";
  ASSERT_TRUE(::CreateDirectoryW(game.c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(cfg, kWindowedCfg));
  const std::wstring group = std::to_wstring(kPlayersGid);
  ASSERT_TRUE(Unix(L"chown -R 0:" + group + L" " + Quoted(game) + L" && chmod 775 " + Quoted(game) +
                   L" && chmod 664 " + Quoted(cfg)));
  const std::string before = UnixRights(cfg);
  ASSERT_EQ(before, "664 0:" + std::to_string(kPlayersGid));

  Player player;
  EXPECT_TRUE(player.Run(L"PlayerSide.SavesTheGroupWritableFile",
                         {L"PLIX_E2E_PLAYER_FOLDER=" + game,
                          std::wstring(L"PLIX_E2E_PLAYER_APPLY=") + (c.applied ? L"1" : L"0")},
                         120000));
  EXPECT_TRUE(SameBytes(c.applied ? kWindowedToFullScreen : kWindowedCfg, ReadBytes(cfg)));
  EXPECT_EQ(UnixRights(cfg), before);
  EXPECT_EQ(NamesIn(game), std::vector<std::wstring>{L"plix.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupWritableTest,
                         ::testing::Values(GroupCase{{"CloseAfterApply"}, true},
                                           GroupCase{{"CloseWithNothingApplied"}, false}),
                         CaseName());

// The player's half: the tool in the folder given, a change applied or not,
// closed, and no box (a failed save shows one and keeps the tool running).
TEST(PlayerSide, SavesTheGroupWritableFile) {
  const std::wstring folder = PlayerVar(L"PLIX_E2E_PLAYER_FOLDER");
  if (folder.empty()) GTEST_SKIP() << "a player's run only";
  ToolProcess tool;
  HWND dialog = nullptr;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder, &dialog));
  if (PlayerVar(L"PLIX_E2E_PLAYER_APPLY") == L"1") {
    Click(dialog, IDC_FULLSCREEN);
    Click(dialog, IDC_APPLY);
  }
  Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
  if (!tool.WaitExit()) {
    HWND box = tool.WaitOtherDialog(dialog, 0);
    FAIL() << "the tool did not end; " << (box ? "its box says: " + Narrow(StaticTexts(box)) : std::string("no box"));
  }
}

}  // namespace
