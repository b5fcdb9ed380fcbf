/*
 * Each way of opening ends in OpenAs, which has dialog filled in; clicks, Caption and Close then
 * work on that window, so opening comes first.
 */
#include "tests/e2e/tool_run.h"

::testing::AssertionResult ToolRun::Open(const char* cfg) {
  // Null must not reach std::string's constructor, so it goes straight to OpenAs.
  return cfg ? Open(std::string(cfg)) : OpenAs(ToolExePath(), folder.Path());
}

::testing::AssertionResult ToolRun::Open(const std::string& cfg) {
  if (!folder.Ok()) return ::testing::AssertionFailure() << "no game folder";
  if (!WriteCfg(cfg)) return ::testing::AssertionFailure() << "cannot write plix.cfg";
  return OpenAs(ToolExePath(), folder.Path());
}

::testing::AssertionResult ToolRun::OpenAs(const std::wstring& exe, const std::wstring& currentDir) {
  if (!folder.Ok()) return ::testing::AssertionFailure() << "no game folder";
  return OpenTool(tool, exe, currentDir, &dialog);
}

void ToolRun::Click(const std::vector<int>& ids) const {
  for (int id : ids) Click(id);
}

void ToolRun::Apply(const std::vector<int>& ids) const {
  Click(ids);
  Click(IDC_APPLY);
}

::testing::AssertionResult ToolRun::Close(CloseRoute route) {
  const ::testing::AssertionResult ended = CloseTool(tool, dialog, route);
  // Kept when the close fails, so IsOpen can still report a running tool and TearDown tries again.
  if (ended) dialog = nullptr;
  return ended;
}

std::string ToolRun::Caption() const {
  wchar_t caption[256] = {};
  ::GetWindowTextW(dialog, caption, 256);
  return Narrow(caption);
}
