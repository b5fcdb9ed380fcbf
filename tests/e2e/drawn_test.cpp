// The dialog as drawn: the window, every control against template 102, the
// tab order, the icons and the exe's version record.
#include <windows.h>

#include <cwchar>

#include <gtest/gtest.h>

#include "tests/e2e/dialog_driver.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/game_folder.h"
#include "tests/e2e/icon_probe.h"
#include "tests/e2e/tool_process.h"

namespace {

struct BaseUnits {
  int x, y;
};

// The base units of the template's font ("ＭＳ ゴシック" 9 pt, Shift-JIS),
// made in this process the way the dialog manager makes them. A dialog laid
// out in any other font comes out another size.
BaseUnits TemplateFontUnits() {
  HDC dc = ::GetDC(nullptr);
  LOGFONTW font = {};
  font.lfHeight = -::MulDiv(9, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  std::wcscpy(font.lfFaceName, L"ＭＳ ゴシック");
  HFONT handle = ::CreateFontIndirectW(&font);
  HGDIOBJ old = ::SelectObject(dc, handle);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  SIZE extent = {};
  ::GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  ::SelectObject(dc, old);
  ::DeleteObject(handle);
  ::ReleaseDC(nullptr, dc);
  return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// A control's rectangle in client pixels: position and size are mapped
// from dialog units each on its own, as the dialog manager creates it.
// Windows maps units for another process's dialog; Wine refuses
// (ERROR_INVALID_WINDOW_HANDLE), so the template font's units stand in.
RECT ToPixels(HWND dialog, int x, int y, int w, int h) {
  RECT mapped = {x, y, w, h};
  if (!::MapDialogRect(dialog, &mapped)) {
    static const BaseUnits units = TemplateFontUnits();
    mapped = {::MulDiv(x, units.x, 4), ::MulDiv(y, units.y, 8), ::MulDiv(w, units.x, 4),
              ::MulDiv(h, units.y, 8)};
  }
  return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// An empty file: every setting at its missing-key value.
class DrawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Ok() && folder.Write(L"plix.cfg", ""));
    ASSERT_TRUE(OpenTool(tool, ToolExePath(), folder.Path(), &dialog));
  }
  void TearDown() override {
    if (dialog && tool.Running()) {
      EXPECT_TRUE(CloseTool(tool, dialog));
    }
  }
  GameFolder folder;
  ToolProcess tool;
  HWND dialog = nullptr;
};

TEST_F(DrawnTest, Window) {
  wchar_t caption[256] = {};
  ::GetWindowTextW(dialog, caption, 256);
  EXPECT_EQ(Narrow(caption), Narrow(kCaption));

  const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
  for (LONG bit : {LONG(WS_POPUP), LONG(WS_VISIBLE), LONG(WS_CAPTION), LONG(WS_SYSMENU),
                   LONG(DS_MODALFRAME), LONG(DS_SETFONT)})
    EXPECT_EQ(style & bit, bit) << std::hex << "style " << style << " lacks " << bit;
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0) << std::hex << style;
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  // 244 x 379 dialog units of the template font.
  RECT client = {};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(RectText(client), RectText(ToPixels(dialog, 0, 0, 244, 379)));

  // Asked from inside the tool: Wine gives nothing for WM_GETICON sent from
  // another process. Both are icon 128, one 32 x 32 image.
  const DialogIcons icons = QueryDialogIcons(dialog, tool.MainThreadId(), IconProbePath());
  ASSERT_TRUE(icons.answered) << "the icon probe got no answer";
  EXPECT_EQ(icons.big, WPARAM(32) << 16 | 32) << "big icon (0: none)";
  EXPECT_NE(icons.small, 0u) << "no small icon";
}

TEST_F(DrawnTest, ControlsMatchTheTemplate) {
  const auto& table = TemplateControls();
  std::size_t index = 0;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, table.size()) << "more controls than the template has";
    const TemplateControl& row = table[index];
    SCOPED_TRACE("control " + std::to_string(index) + ", id " + std::to_string(row.id) + ", " +
                 Narrow(row.text));

    EXPECT_EQ(::GetDlgCtrlID(control) & 0xFFFF, row.id & 0xFFFF);
    wchar_t cls[64] = {};
    ::GetClassNameW(control, cls, 64);
    EXPECT_STRCASEEQ(Narrow(cls).c_str(), row.kind == kStatic ? "Static" : "Button");

    const DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
    const DWORD low = style & 0xFFFF;
    switch (row.kind) {
      case kPush:  // the dialog manager may mark the focused one default
        EXPECT_TRUE(low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) << std::hex << style;
        break;
      case kGroupBox: EXPECT_EQ(low, DWORD(BS_GROUPBOX)) << std::hex << style; break;
      case kRadio: EXPECT_EQ(low, DWORD(BS_AUTORADIOBUTTON)) << std::hex << style; break;
      case kCheck: EXPECT_EQ(low, DWORD(BS_AUTOCHECKBOX)) << std::hex << style; break;
      case kStatic: EXPECT_EQ(low, DWORD(SS_LEFT)) << std::hex << style; break;
    }
    // A radio button's tab stop follows its check mark (the button class
    // moves it), so only the checked one of a group is reached by Tab.
    DWORD flags = row.flags;
    if (row.kind == kRadio) flags = (flags & ~WS_TABSTOP) | (IsChecked(dialog, row.id) ? WS_TABSTOP : 0);
    EXPECT_EQ(style & 0xFFFF0000, WS_CHILD | WS_VISIBLE | flags) << std::hex << "style " << style;

    const std::wstring expectedText = row.id == kStatus ? kStatusLoaded : row.text;
    EXPECT_EQ(Narrow(WindowText(control)), Narrow(expectedText));

    RECT rect = {};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(RectText(rect), RectText(ToPixels(dialog, row.x, row.y, row.w, row.h)));
  }
  EXPECT_EQ(index, table.size()) << "the dialog has fewer controls than the template";
}

TEST_F(DrawnTest, TabOrder) {
  std::vector<int> order;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  for (HWND at = first; at && order.size() < 40;) {
    order.push_back(::GetDlgCtrlID(at));
    at = ::GetNextDlgTabItem(dialog, at, FALSE);
    if (at == first) break;
  }
  // The checked radio button of each group stands for its group.
  EXPECT_EQ(order, (std::vector<int>{1000, 1001, 1002, 1004, 1006, 1008, 1010, 1013, 1014, 1015,
                                     1016, 1019, 1020, 1022}));
}

std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\041103a4\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"<none>";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(VersionRecordTest, ReadsBack) {
  const std::wstring exe = ToolExePath();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version record";
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010003u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010003u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 932);

  EXPECT_EQ(Narrow(VersionString(block, L"FileVersion")), "1.30");
  EXPECT_EQ(Narrow(VersionString(block, L"ProductVersion")), "1.30");
  EXPECT_EQ(Narrow(VersionString(block, L"FileDescription")), Narrow(L"plix環境設定ツール"));
}

}  // namespace
