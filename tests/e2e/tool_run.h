// One run of the tool as a case drives it: a game folder of its own with
// plix.cfg, the tool started there, its dialog, clicks by control id
// (app/resource.h), a close by any of the ways out, and afterwards the
// file's bytes and the folder's names. The run's process ends with the
// object at the latest (ToolProcess), so a failing case leaves no tool
// holding its mutex.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/resource.h"
#include "tests/e2e/case_row.h"
#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

class ToolRun {
 public:
  // leaf: the game folder's own name (see GameFolder).
  explicit ToolRun(const std::wstring& leaf = L"") : folder(leaf) {}

  // Writes plix.cfg with exactly cfg (no file for a null cfg), starts the
  // tool under test in the folder and waits for its dialog.
  ::testing::AssertionResult Open(const char* cfg);
  ::testing::AssertionResult Open(const std::string& cfg);
  // Starts exe with currentDir as its current directory (the tool copied
  // elsewhere, a folder of another run) and waits for its dialog.
  ::testing::AssertionResult OpenAs(const std::wstring& exe, const std::wstring& currentDir);

  void Click(int id) const { ::Click(dialog, id); }
  void Click(const std::vector<int>& ids) const;
  // Clicks ids in order, then the apply button.
  void Apply(const std::vector<int>& ids = {}) const;
  // Closes the dialog the given way and waits for the tool to end.
  ::testing::AssertionResult Close(CloseRoute route = CloseRoute::kExitButton);
  // The dialog is up and its process running.
  bool IsOpen() const { return dialog && tool.Running(); }

  // The dialog's caption, printable.
  std::string Caption() const;
  // The status line's text, printable.
  std::string Status() const { return Narrow(ControlText(dialog, IDC_STATUS)); }
  bool Checked(int id) const { return IsChecked(dialog, id); }
  std::vector<int> Checked() const { return CheckedButtons(dialog); }
  bool Enabled(int id) const { return IsControlEnabled(dialog, id); }

  std::wstring CfgPath() const { return folder.FilePath(L"plix.cfg"); }
  // plix.cfg's bytes as they are now, or kUnreadable.
  std::string Cfg() const { return folder.Read(L"plix.cfg"); }
  bool WriteCfg(const std::string& bytes) const { return folder.Write(L"plix.cfg", bytes); }
  // The folder's names, sorted.
  std::vector<std::wstring> Names() const { return folder.Names(); }

  GameFolder folder;
  ToolProcess tool;
  HWND dialog = nullptr;
};

// A fixture holding one run: what the case left open is closed at its end,
// by the exit button, and must end as usual.
class ToolRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (run.IsOpen()) {
      EXPECT_TRUE(run.Close());
    }
  }
  ToolRun run;
};

// The same for a table of cases (rows), each case a run of its own.
template <class Row>
class ToolRunTestWithParam : public ToolRunTest, public ::testing::WithParamInterface<Row> {};

// For rows with a cfg member: each case starts with the tool open on a
// plix.cfg of exactly the row's cfg.
template <class Row>
class OpenedRunTest : public ToolRunTestWithParam<Row> {
 protected:
  void SetUp() override { ASSERT_TRUE(this->run.Open(this->GetParam().cfg)); }
};
