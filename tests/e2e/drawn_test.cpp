// The dialog as drawn: the window, every control against template 102, the
// tab order, the icons and the exe's version record.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <iterator>

#include <gtest/gtest.h>

#include "plixcfg_version.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/icon_probe.h"
#include "tests/e2e/template_checks.h"
#include "tests/e2e/tool_run.h"

namespace {

// A control's rectangle in client pixels: position and size are mapped
// from dialog units each on its own, as the dialog manager creates it.
// Windows maps units for another process's dialog; Wine refuses
// (ERROR_INVALID_WINDOW_HANDLE), so the template font's units stand in.
RECT ToPixels(HWND dialog, int x, int y, int w, int h) {
  RECT mapped = {x, y, w, h};
  if (!::MapDialogRect(dialog, &mapped)) {
    static const BaseUnits units = TemplateFontUnits(ScreenDpi());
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
class DrawnTest : public ToolRunTest {
 protected:
  void SetUp() override { ASSERT_TRUE(run.Open("")); }
};

TEST_F(DrawnTest, Window) {
  const HWND dialog = run.dialog;
  EXPECT_EQ(run.Caption(), Narrow(kCaption));

  const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
  for (LONG bit : {LONG(WS_POPUP), LONG(WS_VISIBLE), LONG(WS_CAPTION), LONG(WS_SYSMENU),
                   LONG(DS_MODALFRAME), LONG(DS_SETFONT)})
    EXPECT_EQ(style & bit, bit) << std::hex << "style " << style << " lacks " << bit;
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CHILD), 0) << std::hex << style;
  EXPECT_TRUE(::GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  // The template's size in dialog units of its font.
  RECT client = {};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(RectText(client), RectText(ToPixels(dialog, 0, 0, TemplateSize().cx, TemplateSize().cy)));

  // Asked from inside the tool: Wine gives nothing for WM_GETICON sent from
  // another process. Both are icon 128 at the system's sizes (96 DPI here):
  // its 32 x 32 image and its own 16 x 16 one, not the big one shrunk.
  const DialogIcons icons = QueryDialogIcons(dialog, run.tool.MainThreadId(), IconProbePath());
  ASSERT_TRUE(icons.answered) << "the icon probe got no answer";
  EXPECT_EQ(icons.big, WPARAM(32) << 16 | 32) << "big icon (0: none)";
  EXPECT_NE(icons.small, 0u) << "no small icon";
  EXPECT_EQ(icons.small, WPARAM(16) << 16 | 16) << "small icon (w << 16 | h)";
}

#pragma pack(push, 2)
struct GroupIconEntry {  // an entry of an RT_GROUP_ICON resource
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

struct IconImage {
  int size;
  int bitCount;
  bool png;
};

// Icon 128's images in the order of its directory: the 256-colour 32 x 32
// one first, then one of 32 bits (with alpha) for each size the system asks
// for at 100 % to 250 % (20 and 40 px: 125 % and 250 %), and 256 px for
// large views.
const IconImage kIconImages[] = {
    {32, 8, false},  {16, 32, false}, {20, 32, false}, {24, 32, false},
    {40, 32, false}, {48, 32, false}, {64, 32, false}, {256, 32, true},
};

TEST(IconResourceTest, EveryImageAtItsSize) {
  HMODULE exe = ::LoadLibraryExW(ToolExePath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr) << "cannot open the exe's resources";
  HRSRC group = ::FindResourceW(exe, MAKEINTRESOURCEW(128), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr) << "no icon 128";
  auto* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(exe, group)));
  ASSERT_NE(dir, nullptr);
  const WORD count = reinterpret_cast<const WORD*>(dir)[2];
  ASSERT_EQ(count, std::size(kIconImages));
  ASSERT_GE(::SizeofResource(exe, group), 6 + count * sizeof(GroupIconEntry));
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(dir + 6);

  for (std::size_t i = 0; i < count; ++i) {
    const IconImage& want = kIconImages[i];
    const GroupIconEntry& entry = entries[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ": " + std::to_string(want.size) + " px");
    EXPECT_EQ(entry.width, want.size & 0xFF);  // 0 stands for 256
    EXPECT_EQ(entry.height, want.size & 0xFF);
    EXPECT_EQ(entry.bitCount, want.bitCount);

    HRSRC found = ::FindResourceW(exe, MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_NE(found, nullptr) << "no image " << entry.id;
    const DWORD bytes = ::SizeofResource(exe, found);
    auto* image = static_cast<BYTE*>(::LockResource(::LoadResource(exe, found)));
    ASSERT_TRUE(image && bytes >= 40);
    if (want.png) {
      static const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
      ASSERT_EQ(std::memcmp(image, signature, sizeof signature), 0) << "not a PNG";
      EXPECT_EQ(image[24], 8) << "bits per channel";
      EXPECT_EQ(image[25], 6) << "PNG colour type (6: RGBA)";
    } else {
      const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image);
      EXPECT_EQ(header->biWidth, want.size);
      EXPECT_EQ(header->biHeight, 2 * want.size);  // the colours and the mask
      EXPECT_EQ(header->biBitCount, want.bitCount);
      if (want.bitCount == 32) {
        // Soft edges: a clear corner, an opaque middle, and shades between.
        const BYTE* pixels = image + header->biSize;
        bool clear = false, opaque = false, between = false;
        for (int p = 0; p < want.size * want.size; ++p) {
          const BYTE alpha = pixels[4 * p + 3];
          clear |= alpha == 0;
          opaque |= alpha == 255;
          between |= alpha > 0 && alpha < 255;
        }
        EXPECT_TRUE(clear && opaque && between) << "the alpha channel is not used";
      }
    }
    // The system draws this size from this image, and can read it.
    EXPECT_EQ(::LookupIconIdFromDirectoryEx(const_cast<BYTE*>(dir), TRUE, want.size, want.size,
                                            LR_DEFAULTCOLOR),
              entry.id);
    HICON icon = ::CreateIconFromResourceEx(image, bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    EXPECT_EQ(IconSize(icon), WPARAM(want.size) << 16 | WPARAM(want.size)) << "(0: unreadable)";
    if (icon) ::DestroyIcon(icon);
  }
  ::FreeLibrary(exe);
}

TEST_F(DrawnTest, ControlsMatchTheTemplate) {
  const HWND dialog = run.dialog;
  const auto& table = TemplateControls();
  std::size_t index = 0;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, table.size()) << "more controls than the template has";
    const TemplateControl& row = table[index];
    SCOPED_TRACE("control " + std::to_string(index) + ", id " + std::to_string(row.id) + ", " +
                 Narrow(row.text));

    ExpectLikeTemplate(dialog, control, row);

    const std::wstring expectedText = row.id == IDC_STATUS ? kStatusLoaded : row.text;
    EXPECT_EQ(Narrow(WindowText(control)), Narrow(expectedText));

    RECT rect = {};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(RectText(rect), RectText(ToPixels(dialog, row.x, row.y, row.w, row.h)));
  }
  EXPECT_EQ(index, table.size()) << "the dialog has fewer controls than the template";
}

TEST_F(DrawnTest, TabOrder) { EXPECT_EQ(TabOrder(run.dialog), MissingKeyTabOrder()); }

std::wstring VersionString(const std::vector<char>& block, const std::wstring& key, const wchar_t* name) {
  const std::wstring path = L"\\StringFileInfo\\" + key + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"<none>";
  return std::wstring(static_cast<const wchar_t*>(value));
}

// Each language of the dialog in the order of the Translation value (the
// first is what Windows shows for any other language), with the name its
// string table gives the tool.
struct VersionLanguage {
  WORD language;
  WORD codePage;
  const wchar_t* key;
  const wchar_t* description;
};
const VersionLanguage kVersionLanguages[] = {
    {0x0409, 1252, L"040904e4", L"plix Settings Tool"},
    {0x0411, 932, L"041103a4", L"plix環境設定ツール"},
    {0x0804, 936, L"080403a8", L"plix 环境设置工具"},
    {0x0404, 950, L"040403b6", L"plix 環境設定工具"},
    {0x0412, 949, L"041203b5", L"plix 환경 설정 도구"},
};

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
  constexpr DWORD kMajorMinor = PLIX_VERSION_MAJOR << 16 | PLIX_VERSION_MINOR;
  constexpr DWORD kPatch = PLIX_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, kMajorMinor);
  EXPECT_EQ(fixed->dwFileVersionLS, kPatch);
  EXPECT_EQ(fixed->dwProductVersionMS, kMajorMinor);
  EXPECT_EQ(fixed->dwProductVersionLS, kPatch);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, sizeof(WORD) * 2 * std::size(kVersionLanguages));
  for (size_t i = 0; i < std::size(kVersionLanguages); ++i) {
    const VersionLanguage& want = kVersionLanguages[i];
    SCOPED_TRACE(Narrow(want.key));
    EXPECT_EQ(translation[2 * i], want.language);
    EXPECT_EQ(translation[2 * i + 1], want.codePage);
    EXPECT_EQ(Narrow(VersionString(block, want.key, L"FileVersion")), PLIX_VERSION_RELEASE);
    EXPECT_EQ(Narrow(VersionString(block, want.key, L"ProductVersion")), PLIX_VERSION_RELEASE);
    EXPECT_EQ(Narrow(VersionString(block, want.key, L"FileDescription")), Narrow(want.description));
    EXPECT_EQ(Narrow(VersionString(block, want.key, L"ProductName")), Narrow(want.description));
  }
}

}  // namespace
