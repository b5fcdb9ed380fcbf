// A click command for the apply button that arrives while the button is
// disabled (a stray or sent message, not a player's click) applies nothing:
// not into a file that was not found or could not be read, and not a
// second time.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

struct StrayCase {
  const char* name;
  const char* cfg;  // null: no plix.cfg
  bool held;        // held without sharing until the dialog is about to close
  bool applyFirst;  // one real apply (1003) before the stray click
  const char* expected;  // null: still no plix.cfg
};

void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

class StrayApplyTest : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayApplyTest, WritesNothingMore) {
  const StrayCase& c = GetParam();
  GameFolder folder;
  ASSERT_TRUE(folder.Ok());
  if (c.cfg) {
    ASSERT_TRUE(folder.Write(L"plix.cfg", c.cfg));
  }
  std::unique_ptr<Exclusive> held;
  if (c.held) {
    held = std::make_unique<Exclusive>(folder.FilePath(L"plix.cfg"));
    ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
  }

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  if (c.applyFirst) {
    Click(dialog, 1003);
    Click(dialog, kApply);
  }
  ASSERT_FALSE(IsControlEnabled(dialog, kApply));
  Click(dialog, 1005);  // a change that a second apply would write
  const std::wstring status = ControlText(dialog, kStatus);
  bool answered = false;
  Send(dialog, WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED),
       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, kApply)), &answered);
  ASSERT_TRUE(answered);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(status)) << "the stray click applied";

  held.reset();
  ASSERT_TRUE(CloseTool(tool, dialog));
  if (c.expected) {
    EXPECT_TRUE(SameBytes(c.expected, folder.Read(L"plix.cfg")));
  } else {
    EXPECT_FALSE(folder.Exists(L"plix.cfg")) << "the tool made a plix.cfg";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrayApplyTest,
    ::testing::Values(StrayCase{"NoFileFound", nullptr, false, false, nullptr},
                      StrayCase{"UnreadableFile", kLfOnlyCfg, true, false, kLfOnlyCfg},
                      StrayCase{"AfterOneApply", kWindowedCfg, false, true, kWindowedToFullScreen}),
    [](const ::testing::TestParamInfo<StrayCase>& info) { return std::string(info.param.name); });

}  // namespace
