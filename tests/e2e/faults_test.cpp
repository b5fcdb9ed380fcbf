// Faults: a file that cannot be replaced at close is reported and left as
// it was; a file that cannot be read at start is shown as such and never
// overwritten.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

enum class Block { kReadOnly, kHeldOpen };

struct CloseFault : CaseRow {
  Block block;
};

using FlushFailureTest = ToolRunTestWithParam<CloseFault>;

TEST_P(FlushFailureTest, IsReportedAndLeavesTheFile) {
  const CloseFault& c = GetParam();
  ASSERT_TRUE(run.Open(kWindowedCfg));
  run.Apply({IDC_FULLSCREEN});
  ASSERT_EQ(run.Status(), Narrow(kStatusApplied));

  const std::wstring cfg = run.CfgPath();
  std::unique_ptr<Exclusive> held;
  if (c.block == Block::kReadOnly) {
    ASSERT_TRUE(::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY));
  } else {
    held = std::make_unique<Exclusive>(cfg);
    ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
  }
  auto current = [&] { return held ? held->Read() : run.Cfg(); };

  Close(run.dialog, run.tool.MainThreadId(), CloseRoute::kExitButton);
  HWND box = run.tool.WaitOtherDialog(run.dialog);
  ASSERT_NE(box, nullptr) << "no message box after the failed write";
  EXPECT_TRUE(run.tool.Running()) << "the tool ended before the message box was dismissed";
  EXPECT_NE(StaticTexts(box).find(L"plix.cfg"), std::wstring::npos)
      << "the message does not name the file: " << Narrow(StaticTexts(box));
  EXPECT_TRUE(SameBytes(kWindowedCfg, current())) << "while the message box is up";

  Click(box, IDOK);
  ASSERT_TRUE(run.tool.WaitExit()) << "the tool did not end after the message box was dismissed";
  EXPECT_TRUE(SameBytes(kWindowedCfg, current()));
  held.reset();
  ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(kWindowedCfg, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"}) << "a stray file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushFailureTest,
    ::testing::Values(CloseFault{"ReadOnlyFile", Block::kReadOnly},
                      CloseFault{"HeldOpenWithoutSharing", Block::kHeldOpen}),
    CaseName());

// Nothing to write, nothing written: a player who opens a read-only file,
// looks and closes sees no box, and the file stays as it was.
TEST(ReadOnlyFileTest, LookedAtAndClosedShowsNoBox) {
  ToolRun run;
  ASSERT_TRUE(run.Open(kWindowedCfg));
  const std::wstring cfg = run.CfgPath();
  ASSERT_TRUE(::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(run.Close()) << "the close did not end the tool (a box?)";
  ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(kWindowedCfg, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

TEST(UnreadableAtStartTest, ShownAndNeverOverwritten) {
  ToolRun run;
  ASSERT_TRUE(run.folder.Ok() && run.WriteCfg(kLfOnlyCfg));
  Exclusive held(run.CfgPath());
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(run.Open(nullptr));
  // The tool's own wording; it must not claim a loaded or a missing file.
  const std::wstring status = ControlText(run.dialog, IDC_STATUS);
  EXPECT_NE(status.find(L"設定ファイル"), std::wstring::npos) << Narrow(status);
  EXPECT_NE(status, kStatusLoaded);
  EXPECT_NE(status, kStatusMissing);
  EXPECT_NE(status, L"スタティック");
  EXPECT_FALSE(run.Enabled(IDC_APPLY));
  EXPECT_EQ(run.Checked(), std::vector<int>());

  // Readable again before the close: still nothing may be written.
  held.Release();
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kLfOnlyCfg, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

}  // namespace
