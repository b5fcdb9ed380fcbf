#include "winframe/wnd.h"

void CWnd::CheckDlgButton(int id, unsigned state) {
  HWND button = ::GetDlgItem(handle_, id);
  const LONG style = ::GetWindowLongW(button, GWL_STYLE);
  if ((style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) {
    ::SendMessageW(button, BM_SETCHECK, state, 0);
    return;
  }
  // An automatic radio button, once checked, unchecks the rest of its group,
  // and finding the group walks the dialog's whole control list once per
  // button of the group: under Wine a server round trip per control, ~4 ms a
  // button, most of what loading the settings cost at start-up. Checked as a
  // plain radio button it moves only its own check mark and tab stop.
  const WPARAM buttonStyle = static_cast<WPARAM>(style & 0xFFFF);
  ::SendMessageW(button, BM_SETSTYLE, (buttonStyle & ~BS_TYPEMASK) | BS_RADIOBUTTON, FALSE);
  ::SendMessageW(button, BM_SETCHECK, state, 0);
  ::SendMessageW(button, BM_SETSTYLE, buttonStyle, FALSE);
}

unsigned CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(handle_, id); }

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id) {
    if (::IsDlgButtonChecked(handle_, id) == BST_CHECKED) return id;
  }
  return 0;
}

void CWnd::SetDlgItemTextW(int id, const wchar_t* text) { ::SetDlgItemTextW(handle_, id, text); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_STYLE)); }

bool CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetStyle();
  const DWORD wanted = (style & ~remove) | add;
  if (wanted == style) return false;
  ::SetWindowLongPtrW(handle_, GWL_STYLE, static_cast<LONG_PTR>(wanted));
  if (flags != 0) {
    ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  }
  return true;
}

void CWnd::InvalidateRgn(HRGN rgn, bool erase) { ::InvalidateRgn(handle_, rgn, erase); }

bool CWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(handle_, message, wParam, lParam) != 0;
}

LRESULT CWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(handle_, message, wParam, lParam);
}

bool CWnd::IsIconic() const { return ::IsIconic(handle_) != 0; }

void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(handle_, rect); }
