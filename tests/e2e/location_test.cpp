// Where the tool looks for plix.cfg: the current directory first, then the
// exe's own folder; never creating the file.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

enum class Found { kCurrentDir, kExeDir, kNone };

struct LocationCase {
  const char* name;
  bool cfgInCurrentDir;
  bool cfgBesideExe;
  bool exeInCurrentDir;  // the usual set-up: the tool in the game folder
  const wchar_t* currentLeaf;
  const wchar_t* exeLeaf;
  Found found;
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

// The current directory's file is full screen, the exe folder's windowed, so
// the checked button tells which was loaded.
TEST_P(LocationTest, FindsTheRightFile) {
  const LocationCase& c = GetParam();
  GameFolder current(c.currentLeaf);
  GameFolder other(c.exeLeaf);
  ASSERT_TRUE(current.Ok() && other.Ok());
  const GameFolder& exeFolder = c.exeInCurrentDir ? current : other;
  const std::wstring exe = exeFolder.CopyTool();
  ASSERT_FALSE(exe.empty()) << "cannot copy the tool";
  if (c.cfgInCurrentDir) {
    ASSERT_TRUE(current.Write(L"plix.cfg", kFullScreenCfg));
  }
  if (c.cfgBesideExe && !c.exeInCurrentDir) {
    ASSERT_TRUE(other.Write(L"plix.cfg", kWindowedCfg));
  }
  const auto currentNames = current.Names();
  const auto otherNames = other.Names();

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, exe, current.Path(), &dialog));
  switch (c.found) {
    case Found::kCurrentDir:
      EXPECT_EQ(CheckedButtons(dialog), (std::vector<int>{1003, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}));
      Click(dialog, 1002);
      break;
    case Found::kExeDir:
      EXPECT_EQ(CheckedButtons(dialog), (std::vector<int>{1002, 1004, 1006, 1008, 1010, 1013, 1015, 1016, 1019}));
      Click(dialog, 1003);
      break;
    case Found::kNone:
      EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusMissing));
      EXPECT_EQ(CheckedButtons(dialog), std::vector<int>());
      EXPECT_FALSE(IsControlEnabled(dialog, kApply));
      break;
  }
  if (c.found != Found::kNone) {
    EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
    Click(dialog, kApply);
  }
  ASSERT_TRUE(CloseTool(tool, dialog));

  EXPECT_EQ(current.Names(), currentNames) << "files appeared or vanished in the current directory";
  EXPECT_EQ(other.Names(), otherNames) << "files appeared or vanished in the other folder";
  if (c.cfgInCurrentDir) {
    EXPECT_TRUE(SameBytes(c.found == Found::kCurrentDir ? kFullScreenToWindowed : kFullScreenCfg,
                          current.Read(L"plix.cfg")))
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
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// Removes a file the case placed outside its own folder.
struct RemoveOnExit {
  std::wstring path;
  ~RemoveOnExit() { ::DeleteFileW(path.c_str()); }
};

// A drive root already ends in '\': the file is still found there.
TEST(LocationRootTest, DriveRootAsCurrentDir) {
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(::GetTempPathW(MAX_PATH + 1, temp), 2u);
  const std::wstring root = std::wstring(temp, 3);  // "C:\"
  const std::wstring cfg = root + L"plix.cfg";
  if (::GetFileAttributesW(cfg.c_str()) != INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << Narrow(cfg) << " exists already and is not this suite's to change";
  GameFolder exeFolder;
  ASSERT_TRUE(exeFolder.Ok());
  const std::wstring exe = exeFolder.CopyTool();
  ASSERT_FALSE(exe.empty());
  ASSERT_TRUE(WriteBytes(cfg, kFullScreenCfg)) << "cannot write " << Narrow(cfg);
  RemoveOnExit cleanup{cfg};

  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, exe, root, &dialog));
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(kStatusLoaded));
  EXPECT_TRUE(IsChecked(dialog, 1003));
  Click(dialog, 1002);
  Click(dialog, kApply);
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kFullScreenToWindowed, ReadBytes(cfg)));
}

}  // namespace
