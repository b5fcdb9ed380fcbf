// A Western system: with ANSI code page 1252 the tool shows English, its
// status texts read right, and a game folder named in Japanese (outside that
// code page) is found and written. Needs Wine started with
// LANG=en_US.UTF-8; the build registers a ctest entry that does so. Without
// it the cases fail.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/tool_process.h"

namespace {

enum class Where { kCurrentDir, kBesideExe, kNowhere };

struct LocaleCase {
  const char* name;
  const wchar_t* currentLeaf;
  const wchar_t* exeLeaf;
  Where cfg;
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleCp1252Test : public ::testing::TestWithParam<LocaleCase> {
 protected:
  void SetUp() override {
    // A run that cannot set up the Western code page has tested nothing:
    // it fails, saying why.
    if (::GetACP() != 1252)
      GTEST_FAIL() << "needs ANSI code page 1252 (Wine started with LANG=en_US.UTF-8, e.g. "
                      "PLIX_WINE_LANG=en_US.UTF-8 scripts/wine-run, and that locale generated); "
                      "this session has "
                   << ::GetACP();
  }
};

TEST_P(LocaleCp1252Test, ReadsRightAndWrites) {
  const LocaleCase& c = GetParam();
  GameFolder current(c.currentLeaf);
  GameFolder exeFolder(c.exeLeaf);
  ASSERT_TRUE(current.Ok() && exeFolder.Ok()) << "cannot make the Japanese-named folders";
  const std::wstring exe = exeFolder.CopyTool();
  ASSERT_FALSE(exe.empty());
  const GameFolder* cfgFolder = c.cfg == Where::kCurrentDir ? &current
                                : c.cfg == Where::kBesideExe ? &exeFolder
                                                             : nullptr;
  if (cfgFolder) {
    ASSERT_TRUE(cfgFolder->Write(L"plix.cfg", kWindowedCfg));
  }

  const LanguageRow& english = LanguageNamed("en");
  ToolProcess tool;
  HWND dialog;
  ASSERT_TRUE(OpenTool(tool, exe, current.Path(), &dialog));
  wchar_t caption[256] = {};
  ::GetWindowTextW(dialog, caption, 256);
  EXPECT_EQ(Narrow(caption), Narrow(english.caption));
  if (!cfgFolder) {
    EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(english.statusMissing));
    ASSERT_TRUE(CloseTool(tool, dialog));
    EXPECT_FALSE(current.Exists(L"plix.cfg"));
    EXPECT_FALSE(exeFolder.Exists(L"plix.cfg"));
    return;
  }
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(english.statusLoaded));
  EXPECT_TRUE(IsChecked(dialog, 1002));
  if (c.cfg == Where::kCurrentDir) {
    // For the eye: the dialog on a Western system.
    SaveWindowPicture(dialog, ArtifactDir() + L"\\e2e-dialog-cp1252.bmp");
  }
  Click(dialog, 1003);
  Click(dialog, kApply);
  EXPECT_EQ(Narrow(ControlText(dialog, kStatus)), Narrow(english.statusApplied));
  ASSERT_TRUE(CloseTool(tool, dialog));
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, cfgFolder->Read(L"plix.cfg")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleCp1252Test,
    ::testing::Values(LocaleCase{"JapaneseCurrentDir", L"ゲーム設定", L"ツール", Where::kCurrentDir},
                      LocaleCase{"JapaneseExeDir", L"作業", L"プリクス体験版", Where::kBesideExe},
                      LocaleCase{"NoFileInJapaneseFolders", L"空のフォルダ", L"ツール", Where::kNowhere}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

}  // namespace
