// The dialog at 96, 144 and 192 DPI. The tool declares itself per-monitor
// DPI aware, so the system leaves the scaling to it: its size, its font and
// every control must grow with the DPI, nothing may be cut off, it must fit
// on a screen of that DPI, and its icons must come at that DPI's sizes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_template.h"
#include "tests/e2e/icon_probe.h"
#include "tests/e2e/layout_probe.h"
#include "tests/e2e/screenshot.h"
#include "tests/e2e/text_fit.h"
#include "tests/e2e/tool_run.h"
#include "tests/e2e/user_setting.h"
#include "tests/test_support.h"

namespace {

struct DpiCase {
  UINT dpi;
  int smallIcon;  // SM_CXSMICON at this DPI: caption and taskbar button
  int bigIcon;    // SM_CXICON: Alt-Tab
  const char* name;
};

void PrintTo(const DpiCase& at, std::ostream* out) { *out << at.dpi << " DPI"; }

const DpiCase kDpiCases[] = {
    {96, 16, 32, "Dpi96"},
    {144, 24, 48, "Dpi144"},
    {192, 32, 64, "Dpi192"},
};

constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE

// Wine gives each process the DPI in the user's LogPixels value, read once
// as the process starts; the server and the desktop need no restart. The
// old value (or its absence) comes back as soon as the tool has started, so
// no other process of the run, nor a later run, sees the changed DPI.
class ScopedLogPixels : public ScopedUserSetting {
 public:
  explicit ScopedLogPixels(DWORD dpi)
      : ScopedUserSetting(L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi) {}
};

// Dialog units to client pixels, position and size each on its own, as the
// dialog manager creates the controls.
RECT ToPixels(const BaseUnits& units, int x, int y, int w, int h) {
  const int left = ::MulDiv(x, units.x, 4);
  const int top = ::MulDiv(y, units.y, 8);
  return {left, top, left + ::MulDiv(w, units.x, 4), top + ::MulDiv(h, units.y, 8)};
}

RECT ClientRectOf(HWND control, HWND dialog) {
  RECT rect = {};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool IsGroupBox(HWND control) {
  return (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

std::string ControlName(HWND control) {
  return "control " + std::to_string(::GetDlgCtrlID(control)) + " \"" + Narrow(WindowText(control)) + "\"";
}

// What any layout of the dialog must hold, whatever its texts: every
// control lies inside the client area, and two controls overlap only where
// a group box holds the other whole.
void ExpectLaidOut(HWND dialog, UINT dpi) {
  // Every text in its control's own font, measured inside the tool. The
  // Japanese row's pixel of slack (languages.h) grows with the DPI.
  FitReport report;
  ASSERT_TRUE(QueryTextFit(dialog, &report)) << "the text probe got no answer";
  const int slack = ::MulDiv(1, dpi, 96);
  for (int i = 0; i < report.controlCount; ++i) {
    const FitRecord& r = report.controls[i];
    EXPECT_EQ(FitProblem(r, slack), "") << "id " << r.id << " \"" << Narrow(r.text) << "\"";
  }

  RECT client = {};
  ::GetClientRect(dialog, &client);
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  ASSERT_FALSE(controls.empty());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const RECT a = ClientRectOf(controls[i], dialog);
    EXPECT_TRUE(Contains(client, a)) << ControlName(controls[i]) << " at " << RectText(a)
                                     << " is cut by the client area " << RectText(client);
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const RECT b = ClientRectOf(controls[j], dialog);
      RECT both;
      if (!::IntersectRect(&both, &a, &b)) continue;
      const bool held = (IsGroupBox(controls[i]) && Contains(a, b)) ||
                        (IsGroupBox(controls[j]) && Contains(b, a));
      EXPECT_TRUE(held) << ControlName(controls[i]) << " at " << RectText(a) << " overlaps "
                        << ControlName(controls[j]) << " at " << RectText(b);
    }
  }
}

class DpiTest : public ToolRunTestWithParam<DpiCase> {
 protected:
  void SetUp() override {
    if (!OnWine()) GTEST_SKIP() << "a Windows session changes its DPI only at sign-in";
    ScopedLogPixels logPixels(GetParam().dpi);
    ASSERT_TRUE(logPixels.Set()) << "cannot set LogPixels";
    ASSERT_TRUE(run.Open(""));
  }
};

TEST_P(DpiTest, ScalesAndFits) {
  const DpiCase& at = GetParam();
  const HWND dialog = run.dialog;
  const ToolProcess& tool = run.tool;

  const WindowLayout layout = QueryWindowLayout(dialog, tool.MainThreadId(), IconProbePath());
  ASSERT_TRUE(layout.answered) << "the layout probe got no answer";
  EXPECT_EQ(layout.awareness, kPerMonitorAware) << "the tool is not per-monitor DPI aware";
  EXPECT_EQ(layout.dpi, at.dpi);
  EXPECT_EQ(layout.fontHeight, TemplateFontHeight(at.dpi)) << "the dialog font is not 9 pt at this DPI";
  const LRESULT font = Send(dialog, WM_GETFONT);
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    EXPECT_EQ(Send(c, WM_GETFONT), font) << ControlName(c) << " is not in the dialog font";

  // The font grows with the DPI (by whole pixels), and the dialog and every
  // control are template 102 laid out in it.
  const BaseUnits units = TemplateFontUnits(at.dpi);
  const BaseUnits units96 = TemplateFontUnits(96);
  EXPECT_LE(std::abs(units.x * 96 - units96.x * static_cast<int>(at.dpi)), 96) << units.x;
  EXPECT_LE(std::abs(units.y * 96 - units96.y * static_cast<int>(at.dpi)), 96) << units.y;
  RECT client = {};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(RectText(client), RectText(ToPixels(units, 0, 0, TemplateSize().cx, TemplateSize().cy)));
  std::size_t index = 0;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, TemplateControls().size());
    const TemplateControl& row = TemplateControls()[index];
    EXPECT_EQ(RectText(ClientRectOf(c, dialog)), RectText(ToPixels(units, row.x, row.y, row.w, row.h)))
        << ControlName(c);
  }
  ExpectLaidOut(dialog, at.dpi);
  std::printf("%u DPI: client %ldx%ld, font %ld px, base units %dx%d\n", at.dpi, client.right,
              client.bottom, -layout.fontHeight, units.x, units.y);

  // The whole window, caption and frame included, on the screen's work area.
  RECT window = {};
  ::GetWindowRect(dialog, &window);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor));
  EXPECT_TRUE(Contains(monitor.rcWork, window))
      << "the window " << RectText(window) << " does not fit the work area " << RectText(monitor.rcWork);

  const DialogIcons icons = QueryDialogIcons(dialog, tool.MainThreadId(), IconProbePath());
  ASSERT_TRUE(icons.answered) << "the icon probe got no answer";
  EXPECT_EQ(icons.big, WPARAM(at.bigIcon) << 16 | WPARAM(at.bigIcon)) << "big icon (w << 16 | h)";
  EXPECT_EQ(icons.small, WPARAM(at.smallIcon) << 16 | WPARAM(at.smallIcon)) << "small icon (w << 16 | h)";

  // One picture per DPI beside the suite's other artifacts.
  ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitPostedHandled(dialog));
  const std::wstring path = ArtifactDir() + L"\\e2e-dialog-" + std::to_wstring(at.dpi) + L"dpi.bmp";
  std::size_t colours = 0;
  EXPECT_TRUE(SaveWindowPicture(dialog, path, &colours)) << "cannot save " << Narrow(path);
  EXPECT_GE(colours, 3u) << "the captured dialog is blank";
}

// The declaration itself, read out of the exe by the system's own manifest
// reader, the one that decides a process's awareness when it starts. Wine
// makes every process per-monitor aware, declared or not, so the cases
// above cannot tell a tool that lost its declaration.
std::wstring ManifestSetting(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[128] = {};
  SIZE_T written = 0;
  if (!::QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return L"<none>";
  return value;
}

TEST(DpiAwarenessTest, DeclaredInTheManifest) {
  const std::wstring exe = ToolExePath();
  ACTCTXW request = {};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = exe.c_str();
  request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
  HANDLE context = ::CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE)
      << "no manifest in " << Narrow(exe) << ", error " << ::GetLastError();
  // Windows 10 1607 and later read the first (1703 on know PerMonitorV2);
  // older systems the second. No per monitor v1 anywhere: the dialog does not
  // answer WM_DPICHANGED, which v1 leaves to it.
  EXPECT_EQ(Narrow(ManifestSetting(context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness")),
            "PerMonitorV2, System");
  EXPECT_EQ(Narrow(ManifestSetting(context, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                                   L"dpiAware")),
            "true");
  ::ReleaseActCtx(context);
}

INSTANTIATE_TEST_SUITE_P(Cases, DpiTest, ::testing::ValuesIn(kDpiCases),
                         CaseName());

}  // namespace
