// The suite's artifact: a picture of the dialog after a load, saved as
// e2e-dialog.bmp in the build tree.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "tests/e2e/screenshot.h"
#include "tests/e2e/tool_run.h"

namespace {

TEST(ScreenshotTest, DialogAfterLoad) {
  ToolRun run;
  ASSERT_TRUE(run.Open("[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\nDRAW_BLT_MODE=1\r\n"
                       "[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n"
                       "[RESOLVING_POWER_INFO]\r\nRESOLVING_POWER_MODE=1\r\nRESOLVING_ZOOM_MODE=1\r\n"));
  const HWND dialog = run.dialog;
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitPostedHandled(dialog));

  const std::wstring path = ArtifactDir() + L"\\e2e-dialog.bmp";
  std::size_t colours = 0;
  EXPECT_TRUE(SaveWindowPicture(dialog, path, &colours)) << "cannot save " << Narrow(path);
  EXPECT_GE(colours, 3u) << "the captured dialog is blank";
  std::printf("screenshot: %s\n", Narrow(path).c_str());
  ASSERT_TRUE(run.Close());
}

}  // namespace
