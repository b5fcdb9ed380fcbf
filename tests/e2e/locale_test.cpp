// A Western system: with ANSI code page 1252 the tool shows English, its
// status texts read right, and a game folder named in Japanese (outside that
// code page) is found and written. Needs Wine started with
// LANG=en_US.UTF-8; the build registers a ctest entry that does so. Without
// it the cases fail.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/languages.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/tool_run.h"

namespace {

enum class Where { kCurrentDir, kBesideExe, kNowhere };

struct LocaleCase : CaseRow {
  const wchar_t* currentLeaf;
  const wchar_t* exeLeaf;
  Where cfg;
};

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
  ToolRun run(c.currentLeaf);
  GameFolder exeFolder(c.exeLeaf);
  ASSERT_TRUE(run.folder.Ok() && exeFolder.Ok()) << "cannot make the Japanese-named folders";
  const std::wstring exe = exeFolder.CopyTool();
  ASSERT_FALSE(exe.empty());
  const GameFolder* cfgFolder = c.cfg == Where::kCurrentDir ? &run.folder
                                : c.cfg == Where::kBesideExe ? &exeFolder
                                                             : nullptr;
  if (cfgFolder) {
    ASSERT_TRUE(cfgFolder->Write(L"plix.cfg", kWindowedCfg));
  }

  const LanguageRow& english = LanguageNamed("en");
  ASSERT_TRUE(run.OpenAs(exe, run.folder.Path()));
  EXPECT_EQ(run.Caption(), Narrow(english.caption));
  if (!cfgFolder) {
    EXPECT_EQ(run.Status(), Narrow(english.statusMissing));
    ASSERT_TRUE(run.Close());
    EXPECT_FALSE(run.folder.Exists(L"plix.cfg"));
    EXPECT_FALSE(exeFolder.Exists(L"plix.cfg"));
    return;
  }
  EXPECT_EQ(run.Status(), Narrow(english.statusLoaded));
  EXPECT_TRUE(run.Checked(IDC_WINDOWED));
  if (c.cfg == Where::kCurrentDir) {
    // For the eye: the dialog on a Western system.
    SaveWindowPicture(run.dialog, ArtifactDir() + L"\\e2e-dialog-cp1252.bmp");
  }
  run.Apply({IDC_FULLSCREEN});
  EXPECT_EQ(run.Status(), Narrow(english.statusApplied));
  ASSERT_TRUE(run.Close());
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, cfgFolder->Read(L"plix.cfg")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleCp1252Test,
    ::testing::Values(LocaleCase{"JapaneseCurrentDir", L"ゲーム設定", L"ツール", Where::kCurrentDir},
                      LocaleCase{"JapaneseExeDir", L"作業", L"プリクス体験版", Where::kBesideExe},
                      LocaleCase{"NoFileInJapaneseFolders", L"空のフォルダ", L"ツール", Where::kNowhere}),
    CaseName());

}  // namespace
