// Keys and clicks as a player makes them, for the keyboard cases.
//
// The X route: xdotool (from the distribution) sends XTEST events; the X
// server gives them to the window that has the X input focus, the tool's
// dialog (the suite runs the tool's windows unmanaged, and Wine then sets the
// X focus itself when the dialog is activated), and Wine's X11 driver turns
// them into the tool's key messages through its keyboard mapping: the whole
// road of a real key press. SendInput would put the keys into Wine's server
// queue directly, past the X focus and the mapping, so it would pass where a
// player's keys reach nothing.
//
// The posted route, taken only when xdotool or the X display is missing, or
// when PLIX_E2E_KEYS=posted asks for it: the key messages are posted to the
// tool's focused control, and the dialog's own navigation in its message
// loop handles them as it does real ones. A posted message cannot carry the
// Shift key, so Shift+Tab becomes WM_NEXTDLGCTL to the previous stop; a click
// becomes BM_CLICK. When xdotool is there but a key does not arrive, the case
// fails: falling back then would hide a tool that cannot take the keyboard.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

enum class InputRoute { kXEvents, kPosted };

// The route of this run, chosen once; the reason is printed the first time.
InputRoute ChosenInputRoute();
const char* InputRouteName(InputRoute route);

class PlayerInput {
 public:
  PlayerInput(DWORD toolThread, HWND dialog) : thread(toolThread), dialog(dialog) {}

  // Waits until the dialog has the X input focus (its keys would be lost
  // before); at once on the posted route.
  ::testing::AssertionResult WaitKeyboardFocus() const;
  // Presses and releases a key chord in xdotool's spelling: "Tab",
  // "shift+Tab", "Down", "space", "Escape", "a", "alt+a". On the X route it
  // returns once every event is with the X server, so presses keep their
  // order; the caller waits for what the key does.
  ::testing::AssertionResult Press(const std::string& chord) const;
  // A left click in the middle of control id.
  ::testing::AssertionResult ClickControl(int id) const;
  // A left click at a point of the screen, for what has no control id (a
  // menu, the caption). The X route only: a posted click would miss the
  // system's own handling of the frame and of menus.
  ::testing::AssertionResult ClickAt(int x, int y) const;

 private:
  DWORD thread;
  HWND dialog;
};
