/*
 * Forwards window operations to Win32 on the attached handle. The leading :: matters: it selects
 * the system function rather than the member of the same name.
 */
#include "winframe/wnd.h"

unsigned CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(handle_, id); }

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  // Both ends are included; a firstId above lastId checks nothing and gives 0.
  for (int id = firstId; id <= lastId; ++id) {
    if (::IsDlgButtonChecked(handle_, id) == BST_CHECKED) return id;
  }
  return 0;
}

void CWnd::SetDlgItemTextW(int id, const wchar_t* text) { ::SetDlgItemTextW(handle_, id, text); }

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(handle_, GWL_STYLE)); }

bool CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetStyle();
  // Clearing comes first, so a bit in both masks ends up set: style 6, remove 3, add 1 gives 5.
  const DWORD wanted = (style & ~remove) | add;
  if (wanted == style) return false;
  ::SetWindowLongPtrW(handle_, GWL_STYLE, static_cast<LONG_PTR>(wanted));
  // The window may keep using cached frame data after a style change until SetWindowPos is called
  // with SWP_FRAMECHANGED, which the caller supplies in flags.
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
