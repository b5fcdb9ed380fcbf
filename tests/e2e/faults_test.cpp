// Faults: a file that cannot be replaced at close is reported and left as
// it was; a file that cannot be read at start is shown as such and never
// overwritten.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

// Every text of a message box's static controls, joined.
std::wstring StaticTexts(HWND box) {
  std::wstring all;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    ::GetClassNameW(child, cls, 64);
    if (::lstrcmpiW(cls, L"Static") != 0) continue;
    wchar_t text[1024] = {};
    ::GetWindowTextW(child, text, 1024);
    all += text;
  }
  return all;
}

enum class Block { kReadOnly, kHeldOpen };

struct CloseFault {
  const char* name;
  Block block;
};

void PrintTo(const CloseFault& c, std::ostream* os) { *os << c.name; }

class FlushFailureTest : public ::testing::TestWithParam<CloseFault> {};

TEST_P(FlushFailureTest, IsReportedAndLeavesTheFile) {
  const CloseFault& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kWindowedCfg));
  const std::wstring cfg = folder.FilePath(L"plix.cfg");

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  Click(dialog, 1003);
  Click(dialog, kApply);
  ASSERT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusApplied));

  std::unique_ptr<Exclusive> held;
  if (c.block == Block::kReadOnly) {
    ASSERT_TRUE(::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_READONLY));
  } else {
    held = std::make_unique<Exclusive>(cfg);
    ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
  }
  auto current = [&] { return held ? held->Read() : folder.Read(L"plix.cfg"); };

  Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
  HWND box = tool.WaitOtherDialog(dialog);
  ASSERT_NE(box, nullptr) << "no message box after the failed write";
  EXPECT_TRUE(tool.Running()) << "the tool ended before the message box was dismissed";
  EXPECT_NE(StaticTexts(box).find(L"plix.cfg"), std::wstring::npos)
      << "the message does not name the file: " << Narrow(StaticTexts(box));
  EXPECT_TRUE(SameBytes(kWindowedCfg, current())) << "while the message box is up";

  Click(box, IDOK);
  ASSERT_TRUE(tool.WaitExit()) << "the tool did not end after the message box was dismissed";
  EXPECT_TRUE(SameBytes(kWindowedCfg, current()));
  held.reset();
  ::SetFileAttributesW(cfg.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(kWindowedCfg, folder.Read(L"plix.cfg")));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plix.cfg"}) << "a stray file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlushFailureTest,
    ::testing::Values(CloseFault{"ReadOnlyFile", Block::kReadOnly},
                      CloseFault{"HeldOpenWithoutSharing", Block::kHeldOpen}),
    [](const ::testing::TestParamInfo<CloseFault>& info) { return std::string(info.param.name); });

TEST(UnreadableAtStartTest, ShownAndNeverOverwritten) {
  GameFolder folder;
  ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", kLfOnlyCfg));
  Exclusive held(folder.FilePath(L"plix.cfg"));
  ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  // The tool's own wording; it must not claim a loaded or a missing file.
  const std::wstring status = ControlText(dialog, kStatus);
  EXPECT_NE(status.find(L"設定ファイル"), std::wstring::npos) << Narrow(status);
  EXPECT_NE(status, kStatusLoaded);
  EXPECT_NE(status, kStatusMissing);
  EXPECT_NE(status, L"スタティック");
  EXPECT_FALSE(IsControlEnabled(dialog, kApply));
  EXPECT_EQ(CheckedButtons(dialog), std::vector<int>());

  // Readable again before the close: still nothing may be written.
  held.Release();
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kLfOnlyCfg, folder.Read(L"plix.cfg")));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

}  // namespace
