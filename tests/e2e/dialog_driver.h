// Driving the tool's dialog from outside, as a player does: clicks, keys
// through its message loop, the caption's close box; and reading it back.
// Every message sent to the tool is bounded, so a hung tool fails the case.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

class ToolProcess;

// SendMessageTimeoutW with the suite's bound; *ok (when given) says whether
// the tool answered.
LRESULT Send(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0, bool* ok = nullptr);

// True once the dialog answers a message, within waitMs: shown is not yet
// idle, as a large file may still be on its way in (under qemu most of all).
bool WaitAnswering(HWND dialog, DWORD waitMs);

// Clicks button id (BM_CLICK); returns when the click has been handled.
void Click(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// The setting buttons that are checked, in id order.
std::vector<int> CheckedButtons(HWND dialog);
std::wstring ControlText(HWND dialog, int id);
// A window's text (WM_GETTEXT), for controls without an id.
std::wstring WindowText(HWND window);
bool IsControlEnabled(HWND dialog, int id);

// Posts a key press (down and up) to the tool's focused control, so its
// message loop sees it as it would a keystroke.
void PostKey(DWORD threadId, HWND dialog, UINT key);
// Waits until the tool has handled every message posted to it so far.
bool WaitPostedHandled(HWND dialog);

enum class CloseRoute { kExitButton, kEscape, kCloseBox };
const char* RouteName(CloseRoute route);
// Closes the dialog the given way; does not wait for the process.
void Close(HWND dialog, DWORD threadId, CloseRoute route);

// Starts the tool (exe in currentDir) and waits for its dialog.
::testing::AssertionResult OpenTool(ToolProcess& tool, const std::wstring& exe,
                                    const std::wstring& currentDir, HWND* dialog);
// Closes the dialog and waits for the process to end.
::testing::AssertionResult CloseTool(ToolProcess& tool, HWND dialog,
                                     CloseRoute route = CloseRoute::kExitButton);

// Dialog base units, as the dialog manager makes them from a font.
struct BaseUnits {
  int x, y;
};
// The template font ("ＭＳ ゴシック" 9 pt, Shift-JIS) at dpi: its lfHeight, and
// its base units measured here. The font is asked for in pixels, so this
// process's own DPI does not enter; a dialog laid out in any other font
// comes out another size.
LONG TemplateFontHeight(UINT dpi);
BaseUnits TemplateFontUnits(UINT dpi);
// LOGPIXELSY of the screen, as this process sees it.
UINT ScreenDpi();

// Byte-for-byte equality, naming the first difference on failure.
::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);
// Printable UTF-8 of a wide text, for failure messages.
std::string Narrow(const std::wstring& text);
// Every text of a window's static controls, joined: a message box's message.
std::wstring StaticTexts(HWND window);
