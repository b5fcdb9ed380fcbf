/*
 * Sends keys and mouse clicks to the dialog by one of two routes, chosen once per process: real X
 * events from xdotool, or messages posted to its windows. The X route has a shell run xdotool and
 * polls a status file for the result, so it returns after xdotool has ended. The posted route only
 * queues messages and returns before the tool has handled them. X keys go to whatever window has
 * the X input focus, so WaitKeyboardFocus should succeed before Press is called; posted messages
 * name their window and need no such wait.
 */
#include "tests/e2e/player_input.h"

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <vector>

#include "tests/e2e/game_folder.h"
#include "tests/e2e/tool_process.h"

namespace {

// Wine maps drive Z: to the Unix root, so these paths serve both for the existence checks and for
// starting the programs.
constexpr wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";
constexpr wchar_t kShell[] = L"Z:\\bin\\sh";

std::string EnvironmentValue(const wchar_t* name) {
  wchar_t value[256] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, value, 256);
  // When the buffer is too small the call returns the size it needs and no usable value, so 256 or
  // more counts as unset, just like 0.
  if (n == 0 || n >= 256) return "";
  return std::string(value, value + n);  // the values asked for are ASCII
}

// The first reason that holds selects the posted route and is printed. The explicit setting is
// tested first, so it wins even where xdotool would work.
InputRoute Choose() {
  const char* why = nullptr;
  if (EnvironmentValue(L"PLIX_E2E_KEYS") == "posted") why = "PLIX_E2E_KEYS=posted";
  else if (::GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES) why = "no /usr/bin/xdotool";
  else if (::GetFileAttributesW(kShell) == INVALID_FILE_ATTRIBUTES) why = "no /bin/sh";
  else if (EnvironmentValue(L"DISPLAY").empty()) why = "no X display";
  else if (UnixPath(L"C:\\").empty()) why = "not under Wine";
  if (why) {
    std::printf("keys: posted to the tool's focused control (%s)\n", why);
    return InputRoute::kPosted;
  }
  std::printf("keys: real X key events from xdotool\n");
  return InputRoute::kXEvents;
}

// One xdotool run. Wine starts a Unix program but hands back no handle to
// wait for, so sh writes xdotool's exit status to a file when it is done.
struct XdotoolRun {
  int status = -1;     // -1: it did not finish in time
  std::string output;  // its standard output
};

// The arguments go into the script unquoted, so the shell splits them at blanks: "mousemove 10 20
// click 1" reaches xdotool as five words. They must therefore hold no quotes or other shell
// characters.
XdotoolRun RunXdotool(const std::string& arguments) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps test processes running side by side apart. Runs within one process reuse
  // the names, so old files are deleted first; a leftover status would be taken for this run's
  // result.
  const std::wstring base = std::wstring(temp) + L"plix-xdotool-" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring statusFile = base + L".status";
  const std::wstring outputFile = base + L".out";
  ::DeleteFileW(statusFile.c_str());
  ::DeleteFileW(outputFile.c_str());
  // The same two files under their Unix names, which is what the shell needs for its redirections.
  const std::wstring unixBase = UnixPath(temp) + L"/plix-xdotool-" + std::to_wstring(::GetCurrentProcessId());

  // The status is written after xdotool has ended, so once it can be read the output file is
  // complete. Error text goes into the output as well.
  const std::wstring script = L"/usr/bin/xdotool " + std::wstring(arguments.begin(), arguments.end()) + L" >'" +
                              unixBase + L".out' 2>&1; echo $? >'" + unixBase + L".status'";
  XdotoolRun run;
  if (!StartUnixProgram(std::wstring(kShell) + L" -c \"" + script + L"\"")) return run;

  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  while (::GetTickCount64() < end) {
    std::string status;
    // The shell creates the file before echo fills it, so an empty or partial read is possible.
    // The final line break shows that the whole number is there, as in "0\n".
    if (ReadFileBytes(statusFile, status) && !status.empty() && status.back() == '\n') {
      run.status = std::atoi(status.c_str());
      run.output = ReadBytes(outputFile);
      break;
    }
    ::Sleep(2);
  }
  ::DeleteFileW(statusFile.c_str());
  ::DeleteFileW(outputFile.c_str());
  return run;
}

// GetFocus sees only the calling thread's own input queue, so the focus of the tool's thread is
// read through GetGUIThreadInfo.
HWND FocusedControl(DWORD thread, HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (::GetGUIThreadInfo(thread, &info) && info.hwndFocus) return info.hwndFocus;
  return dialog;
}

// Takes key names as xdotool spells them, case included, and gives 0 for an unknown one. For
// letters and digits the virtual key is the upper-case ASCII code: "a" gives 0x41.
UINT VirtualKey(const std::string& name) {
  static const std::vector<std::pair<std::string, UINT>> keys = {
      {"Tab", VK_TAB},   {"Down", VK_DOWN},   {"Up", VK_UP},         {"Left", VK_LEFT},
      {"Right", VK_RIGHT}, {"space", VK_SPACE}, {"Escape", VK_ESCAPE}, {"Return", VK_RETURN}};
  for (const auto& key : keys)
    if (key.first == name) return key.second;
  if (name.size() == 1 && std::iswalnum(static_cast<wint_t>(name[0])))
    return static_cast<UINT>(std::towupper(static_cast<wint_t>(name[0])));
  return 0;
}

// Builds the lParam a real key message carries: repeat count 1, the scan code from bit 16, bit 29
// for Alt, and bits 30 and 31 on release. Tab, scan code 0x0F, gives 0x000F0001 down and
// 0xC00F0001 up.
LPARAM KeyParam(UINT key, bool up, bool alt) {
  LPARAM param = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
  if (alt) param |= static_cast<LPARAM>(1) << 29;
  if (up) param |= static_cast<LPARAM>(0xC0000000u);
  return param;
}

// The window Wine shows a top-level window in, as its X11 driver records it.
unsigned long XWindowOf(HWND window) {
  // Gives 0 when the window has no such property.
  return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(::GetPropW(window, L"__wine_x11_whole_window")));
}

}  // namespace

InputRoute ChosenInputRoute() {
  // The static runs Choose on the first call only, so the route cannot change between a test's
  // steps and its line is printed once.
  static const InputRoute route = Choose();
  return route;
}

const char* InputRouteName(InputRoute route) {
  return route == InputRoute::kXEvents ? "X key events (xdotool)" : "posted key messages";
}

::testing::AssertionResult PlayerInput::WaitKeyboardFocus() const {
  if (ChosenInputRoute() == InputRoute::kPosted) return ::testing::AssertionSuccess();
  const unsigned long want = XWindowOf(dialog);
  if (want == 0) return ::testing::AssertionFailure() << "the dialog has no X window";
  std::string last;
  const ULONGLONG end = ::GetTickCount64() + kWindowTimeoutMs;
  do {
    const XdotoolRun run = RunXdotool("getwindowfocus -f");
    last = run.output;
    // Both views must agree: X has the focus on the dialog's window, and Wine has made the dialog
    // its foreground window. Either can come before the other.
    if (run.status == 0 && std::strtoul(run.output.c_str(), nullptr, 10) == want &&
        ::GetForegroundWindow() == dialog)
      return ::testing::AssertionSuccess();
    ::Sleep(20);
  } while (::GetTickCount64() < end);
  return ::testing::AssertionFailure() << "the dialog (X window " << want << ") did not get the X input focus; "
                                       << "it is on " << last;
}

::testing::AssertionResult PlayerInput::Press(const std::string& chord) const {
  if (ChosenInputRoute() == InputRoute::kXEvents) {
    const XdotoolRun run = RunXdotool("key " + chord);
    if (run.status != 0)
      return ::testing::AssertionFailure() << "xdotool key " << chord
                                           << (run.status < 0 ? " did not finish" : " failed");
    return ::testing::AssertionSuccess();
  }
  bool shift = false, alt = false;
  std::string key = chord;
  // Strips one modifier per pass: "alt+a" sets alt and leaves "a" as the key.
  for (std::size_t plus; (plus = key.find('+')) != std::string::npos; key.erase(0, plus + 1)) {
    const std::string modifier = key.substr(0, plus);
    shift = shift || modifier == "shift";
    alt = alt || modifier == "alt";
  }
  const UINT vk = VirtualKey(key);
  if (vk == 0) return ::testing::AssertionFailure() << "no posted form of " << chord;
  if (shift) {
    // Posted messages do not change the key state, so a posted Tab would not count as shifted.
    // Moving the focus back is asked of the dialog directly, which covers shift+Tab alone.
    if (vk != VK_TAB) return ::testing::AssertionFailure() << "no posted form of " << chord;
    ::PostMessageW(dialog, WM_NEXTDLGCTL, 1, 0);
    return ::testing::AssertionSuccess();
  }
  HWND target = FocusedControl(thread, dialog);
  ::PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyParam(vk, false, alt));
  ::PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyParam(vk, true, alt));
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PlayerInput::ClickControl(int id) const {
  HWND control = ::GetDlgItem(dialog, id);
  if (!control) return ::testing::AssertionFailure() << "no control " << id;
  if (ChosenInputRoute() == InputRoute::kPosted) {
    ::PostMessageW(control, BM_CLICK, 0, 0);
    return ::testing::AssertionSuccess();
  }
  RECT box = {};
  ::GetWindowRect(control, &box);
  // The centre of the control in screen coordinates: edges at 100 and 180 give x = 140.
  return ClickAt((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

::testing::AssertionResult PlayerInput::ClickAt(int x, int y) const {
  if (ChosenInputRoute() == InputRoute::kPosted)
    return ::testing::AssertionFailure() << "no posted form of a click at a point";
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  const XdotoolRun run = RunXdotool("mousemove " + at + " click 1");
  // Covers a run that timed out (-1) as well as one that xdotool reported as failed.
  if (run.status != 0) return ::testing::AssertionFailure() << "xdotool could not click at " << at;
  return ::testing::AssertionSuccess();
}
