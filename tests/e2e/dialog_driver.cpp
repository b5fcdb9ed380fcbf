/*
 * Reads and operates a dialog that belongs to another process, using window messages. Queries and
 * button clicks go through Send, which waits a bounded time for the reply, while key presses and
 * the close box are posted, so those calls return before the tool has acted on them.
 * WaitPostedHandled closes that gap and belongs between a posted action and a check of its effect.
 * OpenTool hands out the dialog handle the other calls take, and CloseTool joins Close with the
 * wait for the process to end. The remaining helpers format failure messages and measure the
 * template font.
 */
#include "tests/e2e/dialog_driver.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_process.h"

namespace {

// Bounds one send, not a whole wait: a polling loop checks its own limit between sends, so it can
// overrun by about this much.
constexpr UINT kSendTimeoutMs = 5000;

HWND FocusedControl(DWORD threadId, HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (::GetGUIThreadInfo(threadId, &info) && info.hwndFocus) return info.hwndFocus;
  return dialog;
}

// Builds the lParam a real keystroke carries: repeat count 1 in the low word, the scan code from
// bit 16, and on release bits 30 and 31 (was down, going up). With scan code 1 for Esc, down gives
// 0x00010001 and up 0xC0010001.
LPARAM KeyParam(UINT key, bool up) {
  LPARAM param = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (up) param |= static_cast<LPARAM>(0xC0000000u);
  return param;
}

// The range is cut at the end of bytes, so callers may pass a to beyond it. Backslashes are
// doubled so that a literal \n in the data cannot be mistaken for a line feed.
std::string Escaped(const std::string& bytes, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    char hex[8];
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

LRESULT Send(HWND window, UINT message, WPARAM w, LPARAM l, bool* ok) {
  // Without ok, a timeout looks the same as a genuine reply of 0.
  DWORD_PTR result = 0;
  const bool answered = ::SendMessageTimeoutW(window, message, w, l, SMTO_ABORTIFHUNG,
                                              kSendTimeoutMs, &result) != 0;
  if (ok) *ok = answered;
  return static_cast<LRESULT>(result);
}

bool WaitAnswering(HWND dialog, DWORD waitMs) {
  return WaitUntil(
      [&] {
        bool ok = false;
        // WM_NULL has no effect on the dialog, so it can be repeated freely while polling.
        Send(dialog, WM_NULL, 0, 0, &ok);
        return ok;
      },
      waitMs);
}

void Click(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  // A failed ASSERT leaves just this function; the caller runs on.
  ASSERT_NE(button, nullptr) << "no control " << id;
  bool ok = false;
  Send(button, BM_CLICK, 0, 0, &ok);
  EXPECT_TRUE(ok) << "the tool did not handle a click on " << id;
}

bool IsChecked(HWND dialog, int id) {
  return Send(::GetDlgItem(dialog, id), BM_GETCHECK) == BST_CHECKED;
}

std::vector<int> CheckedButtons(HWND dialog) {
  std::vector<int> checked;
  for (int id : SettingButtons())
    if (IsChecked(dialog, id)) checked.push_back(id);
  return checked;
}

std::wstring ControlText(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return control ? WindowText(control) : L"<no control>";
}

std::wstring WindowText(HWND window) {
  wchar_t text[512];
  std::fill(std::begin(text), std::end(text), L'\x2592');  // marks a missing terminator
  bool ok = false;
  const LRESULT length = Send(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), &ok);
  if (!ok) return L"<no answer>";
  // The range is tested before text[length] is read: a reply of 512 would index past the array.
  // 511 is the longest valid length, leaving room for the terminator.
  if (length < 0 || length >= 512 || text[length] != L'\0') return L"<bad length>";
  return std::wstring(text, static_cast<std::size_t>(length));
}

bool IsControlEnabled(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return control && ::IsWindowEnabled(control);
}

void PostKey(DWORD threadId, HWND dialog, UINT key) {
  // Looked up once, so that down and up reach the same control even if the down moves the focus.
  HWND target = FocusedControl(threadId, dialog);
  ::PostMessageW(target, WM_KEYDOWN, key, KeyParam(key, false));
  ::PostMessageW(target, WM_KEYUP, key, KeyParam(key, true));
}

bool WaitPostedHandled(HWND dialog) {
  // Posted messages are handled in order: once a posted BM_SETSTATE shows,
  // everything posted before it has been handled.
  HWND marker = ::GetDlgItem(dialog, IDC_EXIT);
  if (!marker || !::PostMessageW(marker, BM_SETSTATE, TRUE, 0)) return false;
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  while (::GetTickCount64() < end) {
    // Sent messages overtake posted ones, so an early reply may still show the button unpushed;
    // hence the polling.
    if (Send(marker, BM_GETSTATE) & BST_PUSHED) {
      // Left pushed, the marker would make the next call return at once, before its own messages
      // were handled.
      Send(marker, BM_SETSTATE, FALSE);
      return true;
    }
    ::Sleep(10);
  }
  return false;
}

const char* RouteName(CloseRoute route) {
  switch (route) {
    case CloseRoute::kExitButton: return "exit button";
    case CloseRoute::kEscape: return "Esc";
    case CloseRoute::kCloseBox: return "close box";
  }
  return "?";
}

void Close(HWND dialog, DWORD threadId, CloseRoute route) {
  switch (route) {
    case CloseRoute::kExitButton:
      Click(dialog, IDC_EXIT);
      break;
    case CloseRoute::kEscape:
      PostKey(threadId, dialog, VK_ESCAPE);
      break;
    case CloseRoute::kCloseBox:
      // What a click on the caption's close box turns into.
      ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
}

::testing::AssertionResult OpenTool(ToolProcess& tool, const std::wstring& exe,
                                    const std::wstring& currentDir, HWND* dialog) {
  *dialog = nullptr;
  if (!tool.Start(exe, currentDir))
    return ::testing::AssertionFailure() << "cannot start " << Narrow(exe) << ": "
                                         << Narrow(tool.Error());
  *dialog = tool.WaitDialog();
  if (!*dialog) {
    // 0: the start was refused, or the dialog not made; a fault: its exception code.
    ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                         << "no dialog within " << kWindowTimeoutMs << " ms";
    // Asked before ExitCode, which means something only once the process has ended.
    if (tool.Running()) return failure << " (the tool is still running)";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(tool.ExitCode()));
    return failure << " (the tool ended with code " << code << ")";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CloseTool(ToolProcess& tool, HWND dialog, CloseRoute route) {
  // A failed click is recorded by Click but does not stop this function; the result depends on the
  // exit alone.
  Close(dialog, tool.MainThreadId(), route);
  if (!tool.WaitExit())
    return ::testing::AssertionFailure() << "the tool did not end within " << kExitTimeoutMs
                                         << " ms after closing by " << RouteName(route);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // Shows up to 40 bytes before the difference and 60 from it on: at 100 prints offsets 60 to 159,
  // at 10 prints 0 to 69. The test keeps the unsigned subtraction from wrapping. If one text is a
  // prefix of the other, at is the shorter length.
  const std::size_t from = at > 40 ? at - 40 : 0;
  return ::testing::AssertionFailure()
         << "the bytes differ at offset " << at << " (expected " << expected.size()
         << " bytes, got " << actual.size() << ")\n  expected: ..." << Escaped(expected, from, at + 60)
         << "...\n  actual:   ..." << Escaped(actual, from, at + 60) << "...";
}

std::wstring StaticTexts(HWND window) {
  std::wstring all;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    ::GetClassNameW(child, cls, 64);
    if (::lstrcmpiW(cls, L"Static") != 0) continue;
    // For another process's window GetWindowTextW reads the stored caption without sending a
    // message, so no timeout is needed here.
    wchar_t text[1024] = {};
    ::GetWindowTextW(child, text, 1024);
    all += text;
  }
  return all;
}

std::string Narrow(const std::wstring& text) {
  // WideCharToMultiByte rejects a length of 0. Passing the length explicitly also keeps a
  // terminator out of the count n.
  if (text.empty()) return "";
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n,
                        nullptr, nullptr);
  return out;
}

// Negative asks for character height rather than cell height: 9 pt is -12 at 96 DPI, -18 at 144
// and -24 at 192.
LONG TemplateFontHeight(UINT dpi) { return -::MulDiv(9, static_cast<int>(dpi), 72); }

BaseUnits TemplateFontUnits(UINT dpi) {
  HDC dc = ::GetDC(nullptr);
  LOGFONTW font = {};
  font.lfHeight = TemplateFontHeight(dpi);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  std::wcscpy(font.lfFaceName, L"ＭＳ ゴシック");
  HFONT handle = ::CreateFontIndirectW(&font);
  // The old font is kept to be selected back, as a font must not be deleted while a DC holds it.
  HGDIOBJ old = ::SelectObject(dc, handle);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  SIZE extent = {};
  ::GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  ::SelectObject(dc, old);
  ::DeleteObject(handle);
  ::ReleaseDC(nullptr, dc);
  // Average width of the 52 letters, rounded to nearest: 312 px gives 312 / 26 = 12, then (12 + 1)
  // / 2 = 6.
  return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

UINT ScreenDpi() {
  HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return static_cast<UINT>(dpi);
}
