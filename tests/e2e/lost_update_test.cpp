// No lost update: another program rewrites plix.cfg while the dialog is
// open. Unapplied, the tool writes nothing over it; applied, its changes go
// onto the current file, and both edits survive.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

struct LostUpdateCase : CaseRow {
  const char* cfg;  // what the tool loads
  const char* rewrite;  // what the other program writes while the dialog is open
  bool keepTimes;       // the rewrite keeps size and modification time
  std::vector<int> clicks;  // applied when not empty
  const char* expected;
};

// Rewrites path with bytes; with keepTimes the file's times are put back,
// as a program that preserves them (or a 2 s FAT clock) would leave them.
::testing::AssertionResult Rewrite(const std::wstring& path, const std::string& bytes, bool keepTimes) {
  FILETIME created = {}, accessed = {}, written = {};
  if (keepTimes) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ::testing::AssertionFailure() << "cannot open the file";
    ::GetFileTime(file, &created, &accessed, &written);
    ::CloseHandle(file);
  }
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::testing::AssertionFailure() << "cannot rewrite the file";
  DWORD done = 0;
  const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                  done == bytes.size() && (!keepTimes || ::SetFileTime(file, &created, &accessed, &written));
  ::CloseHandle(file);
  if (!ok) return ::testing::AssertionFailure() << "the rewrite failed";
  return ::testing::AssertionSuccess();
}

using LostUpdateTest = OpenedRunTest<LostUpdateCase>;

TEST_P(LostUpdateTest, KeepsBothEdits) {
  const LostUpdateCase& c = GetParam();
  ASSERT_EQ(run.Status(), Narrow(kStatusLoaded));
  ASSERT_TRUE(Rewrite(run.CfgPath(), c.rewrite, c.keepTimes));
  if (!c.clicks.empty()) run.Apply(c.clicks);
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(c.expected, run.Cfg()));
}

constexpr char kTwoSections[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LostUpdateTest,
    ::testing::Values(
        // LF line breaks: a rewrite by the tool would show.
        LostUpdateCase{"NothingAppliedWritesNothing", kTwoSections,
                       "[WINDOW_STATUS]\nWINDOW_MODE=3\n", false, {},
                       "[WINDOW_STATUS]\nWINDOW_MODE=3\n"},
        LostUpdateCase{"AppliedGoesOntoTheNewerFile", kTwoSections,
                       "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"
                       "[SYSTEM_INFO]\r\nPACK_DATA_CHECK=1\r\n",
                       false, {IDC_FULLSCREEN},
                       "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"
                       "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n[SYSTEM_INFO]\r\nPACK_DATA_CHECK=1\r\n"},
        LostUpdateCase{"SameSizeAndTimeStillSeen", kTwoSections,
                       "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n", true,
                       {IDC_FULLSCREEN},
                       "[WINDOW_STATUS]\r\nMAP_Y=0\r\nMAP_X=0\r\nWINDOW_MODE=3\r\n"
                       "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"},
        // Both changed the window mode: the dialog's applied choice is the
        // later one and wins; the other program's new key stays.
        LostUpdateCase{"SameKeyTheAppliedChoiceWins", kTwoSections,
                       "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nMAP_X=40\r\nDRAW_BLT_MODE=1\r\n"
                       "[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n",
                       false, {IDC_FULLSCREEN, IDC_QUALITY_HIGH},
                       "[WINDOW_STATUS]\r\nMAP_Y=0\r\nWINDOW_MODE=3\r\nMAP_X=0\r\nDRAW_BLT_MODE=1\r\n"
                       "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"}),
    CaseName());

}  // namespace
