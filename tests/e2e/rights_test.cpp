// Rights: a plix.cfg that everyone may write (as an installer grants it to
// the players of a game under Program Files) is still so after the tool
// closed, whether the close applied a change or not. Under Wine the file is
// made so on the Unix side (mode 666), which Wine shows as a DACL giving
// Everyone modify access.
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/save_player.h"
#include "tests/e2e/tool_run.h"

namespace {

// Whether the DACL lets Everyone write the file's data.
bool EveryoneMayWrite(const std::wstring& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  PACL dacl = nullptr;
  if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  bool may = false;
  if (dacl && ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      if (!::GetAce(dacl, i, &ace)) break;
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
      if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (allowed->Mask & FILE_WRITE_DATA) &&
          ::EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone))
        may = true;
    }
    ::FreeSid(everyone);
  }
  ::LocalFree(sd);
  return may;
}

// Lets everyone write the file: under Wine with chmod (a Unix program,
// whose end cannot be seen from here, so the DACL is waited for), elsewhere
// with an entry for Everyone.
bool LetEveryoneWrite(const std::wstring& path) {
  const std::wstring unix = UnixPath(path);
  if (unix.empty()) return SetDacl(path, L"D:(A;;0x1301bf;;;WD)") && EveryoneMayWrite(path);
  if (!StartUnixProgram(L"Z:\\bin\\chmod 666 \"" + unix + L"\"")) return false;
  return WaitUntil([&] { return EveryoneMayWrite(path); });
}

struct RightsCase : CaseRow {
  std::vector<int> applied;  // the buttons clicked and applied before closing
  const char* expected;
};

using RightsTest = ToolRunTestWithParam<RightsCase>;

TEST_P(RightsTest, AFileEveryoneMayWriteStaysSo) {
  const RightsCase& c = GetParam();
  ASSERT_TRUE(run.WriteCfg(kWindowedCfg));
  const std::wstring cfg = run.CfgPath();
  ASSERT_TRUE(LetEveryoneWrite(cfg)) << DaclText(cfg);
  const std::string before = DaclText(cfg);

  ASSERT_TRUE(run.Open(nullptr));
  if (!c.applied.empty()) run.Apply(c.applied);
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
  EXPECT_TRUE(EveryoneMayWrite(cfg)) << DaclText(cfg);
  EXPECT_EQ(DaclText(cfg), before);
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Cases, RightsTest,
                         ::testing::Values(RightsCase{{"CloseAfterApply"}, {IDC_FULLSCREEN}, kWindowedToFullScreen},
                                           RightsCase{{"CloseWithNothingApplied"}, {}, kWindowedCfg}),
                         CaseName());

// Under Wine a file's rights are its Unix mode, owner and group, which a DACL
// only approximates (one entry for owner and group, read with execute): each
// stays exactly as it was, the group being one the tool's user is not in.
using UnixRightsTest = ToolRunTestWithParam<std::tuple<const char*, bool>>;

TEST_P(UnixRightsTest, ModeOwnerAndGroupStayExactly) {
  if (!OnWine()) GTEST_SKIP() << "Unix rights are Wine's";
  const std::string mode = std::get<0>(GetParam());
  const bool applied = std::get<1>(GetParam());
  ASSERT_TRUE(run.WriteCfg(kWindowedCfg));
  const std::wstring cfg = run.CfgPath();
  ASSERT_TRUE(Unix(L"chgrp " + std::to_wstring(kPlayersGid) + L" " + Quoted(cfg) + L" && chmod " +
                   std::wstring(mode.begin(), mode.end()) + L" " + Quoted(cfg)));
  const std::string before = UnixRights(cfg);
  ASSERT_EQ(before, mode + " 0:" + std::to_string(kPlayersGid));

  ASSERT_TRUE(run.Open(nullptr));
  if (applied) run.Apply({IDC_FULLSCREEN});
  ASSERT_TRUE(run.Close());
  EXPECT_EQ(UnixRights(cfg), before);
  EXPECT_TRUE(SameBytes(applied ? kWindowedToFullScreen : kWindowedCfg, run.Cfg()));
  EXPECT_EQ(run.Names(), std::vector<std::wstring>{L"plix.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Modes, UnixRightsTest,
                         ::testing::Combine(::testing::Values("600", "640", "644", "660", "664", "666"),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {
                           return std::string("Mode") + std::get<0>(info.param) +
                                  (std::get<1>(info.param) ? "AfterApply" : "NothingApplied");
                         });

}  // namespace
