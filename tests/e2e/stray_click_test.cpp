// A click command for the apply button that arrives while the button is
// disabled (a stray or sent message, not a player's click) applies nothing:
// not into a file that was not found or could not be read, and not a
// second time.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct StrayCase : CaseRow {
  const char* cfg;  // null: no plix.cfg
  bool held;        // held without sharing until the dialog is about to close
  bool applyFirst;  // one real apply (full screen) before the stray click
  const char* expected;  // null: still no plix.cfg
};

using StrayApplyTest = ToolRunTestWithParam<StrayCase>;

TEST_P(StrayApplyTest, WritesNothingMore) {
  const StrayCase& c = GetParam();
  ASSERT_TRUE(run.folder.Ok());
  if (c.cfg) {
    ASSERT_TRUE(run.WriteCfg(c.cfg));
  }
  std::unique_ptr<Exclusive> held;
  if (c.held) {
    held = std::make_unique<Exclusive>(run.CfgPath());
    ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
  }

  ASSERT_TRUE(run.Open(nullptr));
  if (c.applyFirst) run.Apply({IDC_FULLSCREEN});
  ASSERT_FALSE(run.Enabled(IDC_APPLY));
  run.Click(IDC_POS_KEEP);  // a change that a second apply would write
  const std::string status = run.Status();
  bool answered = false;
  Send(run.dialog, WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED),
       reinterpret_cast<LPARAM>(::GetDlgItem(run.dialog, IDC_APPLY)), &answered);
  ASSERT_TRUE(answered);
  EXPECT_EQ(run.Status(), status) << "the stray click applied";

  held.reset();
  ASSERT_TRUE(run.Close());
  if (c.expected) {
    EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
  } else {
    EXPECT_FALSE(run.folder.Exists(L"plix.cfg")) << "the tool made a plix.cfg";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrayApplyTest,
    ::testing::Values(StrayCase{"NoFileFound", nullptr, false, false, nullptr},
                      StrayCase{"UnreadableFile", kLfOnlyCfg, true, false, kLfOnlyCfg},
                      StrayCase{"AfterOneApply", kWindowedCfg, false, true, kWindowedToFullScreen}),
    CaseName());

}  // namespace
