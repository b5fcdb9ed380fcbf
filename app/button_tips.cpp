/*
 * Builds one tooltip window for a dialog, then walks the dialog's direct children once and
 * registers the buttons that have a text. Controls created after that walk get no tip. Once
 * registered, hovering needs no message relay from the caller.
 */
#include "app/button_tips.h"

#include <commctrl.h>

#include <string>

#include "app/resource.h"
#include "app/ui_text.h"
#include "winframe/module.h"

namespace {

// Group boxes share the Button class with real buttons. The type is a number in the low style
// bits, so it is masked and compared whole, not tested as a flag.
bool IsButtonWithTip(HWND control) {
  wchar_t cls[16] = {};
  ::GetClassNameW(control, cls, 16);
  if (::lstrcmpiW(cls, WC_BUTTONW) != 0) return false;
  return (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX;
}

}  // namespace

HWND AddButtonTips(HWND dialog) {
  HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                               ModuleHandle(), nullptr);
  if (!tip) return nullptr;
  // The dialog's font has the glyphs of the shown language.
  ::SendMessageW(tip, WM_SETFONT, ::SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
  // Longer texts wrap at a width that follows the dialog's scale.
  RECT wrap = {0, 0, 200, 0};
  ::MapDialogRect(dialog, &wrap);
  ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, wrap.right);

  for (HWND control = ::GetWindow(dialog, GW_CHILD); control;
       control = ::GetWindow(control, GW_HWNDNEXT)) {
    if (!IsButtonWithTip(control)) continue;
    std::wstring text = UiString(IDS_TIP_BASE + ::GetDlgCtrlID(control));
    if (text.empty()) continue;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // Makes uId a window handle and lets the tooltip subclass that control to see its mouse
    // messages.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();  // copied by the tooltip
    ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return tip;
}
