// Where the tool looks for plix.cfg: the current directory first, then the
// exe's own folder; never creating the file.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_run.h"

namespace {

enum class Found { kCurrentDir, kExeDir, kNone };

// With exeInCurrentDir set, the current directory is also the exe's folder, so cfgBesideExe then
// adds no second file and the other folder stays empty.
struct LocationCase : CaseRow {
  bool cfgInCurrentDir;
  bool cfgBesideExe;
  bool exeInCurrentDir;  // the usual set-up: the tool in the game folder
  const wchar_t* currentLeaf;
  const wchar_t* exeLeaf;
  Found found;
};

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

// The current directory's file is full screen, the exe folder's windowed, so
// the checked button tells which was loaded.
TEST_P(LocationTest, FindsTheRightFile) {
  const LocationCase& c = GetParam();
  ToolRun run(c.currentLeaf);
  GameFolder other(c.exeLeaf);
  ASSERT_TRUE(run.folder.Ok() && other.Ok());
  const GameFolder& exeFolder = c.exeInCurrentDir ? run.folder : other;
  const std::wstring exe = exeFolder.CopyTool();
  ASSERT_FALSE(exe.empty()) << "cannot copy the tool";
  if (c.cfgInCurrentDir) {
    ASSERT_TRUE(run.WriteCfg(kFullScreenCfg));
  }
  if (c.cfgBesideExe && !c.exeInCurrentDir) {
    ASSERT_TRUE(other.Write(L"plix.cfg", kWindowedCfg));
  }
  // Taken once the exe and the files are in place, so a later difference in names comes from the
  // tool's run and not from the set-up.
  const auto currentNames = run.Names();
  const auto otherNames = other.Names();

  ASSERT_TRUE(run.OpenAs(exe, run.folder.Path()));
  if (c.found == Found::kNone) {
    EXPECT_EQ(run.Status(), Narrow(kStatusMissing));
    EXPECT_EQ(run.Checked(), std::vector<int>());
    EXPECT_FALSE(run.Enabled(IDC_APPLY));
  } else {
    const bool current = c.found == Found::kCurrentDir;
    std::vector<int> shown = MissingKeyButtons();
    // Relies on the list's first entry being the window mode's button. The exe folder's windowed
    // file shows the list as it stands; the full-screen file differs from it in that one entry.
    if (current) shown.front() = IDC_FULLSCREEN;
    EXPECT_EQ(run.Checked(), shown);
    EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
    // Clicks the mode the loaded file does not hold, so the save has to change its bytes and the
    // checks below can tell which file was written.
    run.Apply({current ? IDC_WINDOWED : IDC_FULLSCREEN});
  }
  ASSERT_TRUE(run.Close());

  EXPECT_EQ(run.Names(), currentNames) << "files appeared or vanished in the current directory";
  EXPECT_EQ(other.Names(), otherNames) << "files appeared or vanished in the other folder";
  if (c.cfgInCurrentDir) {
    // A file that was passed over must keep its bytes. In CurrentDirWinsOverExeDir this one turns
    // windowed, while the one beside the exe must still equal kWindowedCfg.
    EXPECT_TRUE(
        SameBytes(c.found == Found::kCurrentDir ? kFullScreenToWindowed : kFullScreenCfg, run.Cfg()))
        << "current directory's plix.cfg";
  }
  if (c.cfgBesideExe && !c.exeInCurrentDir) {
    EXPECT_TRUE(SameBytes(c.found == Found::kExeDir ? kWindowedToFullScreen : kWindowedCfg,
                          other.Read(L"plix.cfg")))
        << "plix.cfg beside the exe";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocationTest,
    ::testing::Values(
        LocationCase{"CurrentDirWinsOverExeDir", true, true, false, L"", L"", Found::kCurrentDir},
        LocationCase{"ExeDirWhenCurrentDirHasNone", false, true, false, L"", L"", Found::kExeDir},
        LocationCase{"ExeInItsGameFolder", true, true, true, L"", L"", Found::kCurrentDir},
        LocationCase{"CurrentDirOnly", true, false, false, L"", L"", Found::kCurrentDir},
        LocationCase{"NoneAnywhere", false, false, false, L"", L"", Found::kNone},
        LocationCase{"JapaneseFolderNames", true, true, false, L"ゲーム", L"設定ツール", Found::kCurrentDir},
        LocationCase{"JapaneseExeDir", false, true, false, L"空き", L"設定ツール", Found::kExeDir}),
    CaseName());

// Removes a file the case placed outside its own folder.
struct RemoveOnExit {
  std::wstring path;
  // Runs on the early return of a failed ASSERT too, so the drive root is not left with a plix.cfg
  // that would make the next run skip.
  ~RemoveOnExit() { ::DeleteFileW(path.c_str()); }
};

// A drive root already ends in '\': the file is still found there.
TEST(LocationRootTest, DriveRootAsCurrentDir) {
  wchar_t temp[MAX_PATH + 1] = {};
  // GetTempPathW returns 0 on failure, and the next line copies three characters, so the path
  // needs a length of at least 3.
  ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 2u);
  const std::wstring root = std::wstring(temp, 3);  // "C:\"
  const std::wstring cfg = root + L"plix.cfg";
  if (::GetFileAttributesW(cfg.c_str()) != INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << Narrow(cfg) << " exists already and is not this suite's to change";
  // Must come after the check for an existing file, because the destructor would delete that file
  // as well. Locals are destroyed in reverse order, so declaring it before run makes it go last.
  RemoveOnExit cleanup{cfg};  // after the tool has ended
  ToolRun run;
  const std::wstring exe = run.folder.CopyTool();
  ASSERT_FALSE(exe.empty());
  ASSERT_TRUE(WriteFileBytes(cfg, kFullScreenCfg)) << "cannot write " << Narrow(cfg);

  // No plix.cfg was put beside the exe, so a loaded status here means that the root's file was
  // found.
  ASSERT_TRUE(run.OpenAs(exe, root));
  EXPECT_EQ(run.Status(), Narrow(kStatusLoaded));
  EXPECT_TRUE(run.Checked(IDC_FULLSCREEN));
  run.Apply({IDC_WINDOWED});
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kFullScreenToWindowed, ReadBytes(cfg)));
}

}  // namespace
