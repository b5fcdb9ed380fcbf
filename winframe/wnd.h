// CWnd: one window handle and the control operations the tool performs on it.
// A CWnd does not own its window: destroying the object leaves the window alone.
#pragma once

#include <windows.h>

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd() = default;

  // The window, or null while none is attached.
  HWND Handle() const { return handle_; }
  // Binds the object to an existing window (null detaches).
  void Attach(HWND window) { handle_ = window; }

  // BST_CHECKED (1) when button id is checked, else 0 (or BST_INDETERMINATE).
  unsigned IsDlgButtonChecked(int id) const;
  // The first checked button among ids firstId..lastId, or 0 when none is.
  int GetCheckedRadioButton(int firstId, int lastId) const;
  // Replaces the text of control id.
  void SetDlgItemTextW(int id, const wchar_t* text);

  // The window's style bits.
  DWORD GetStyle() const;
  // Clears the bits of remove and sets those of add; with flags non-zero also
  // calls SetWindowPos with them so the frame follows. False when the style
  // was already as asked (nothing changed).
  bool ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  // Adds rgn (null: the whole client area) to the update region; erase asks
  // for WM_ERASEBKGND. Windows without WS_CLIPCHILDREN invalidate their
  // children's area too.
  void InvalidateRgn(HRGN rgn, bool erase = true);

  bool PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  bool IsIconic() const;
  void GetClientRect(RECT* rect) const;

 protected:
  // Asks for the system's default handling of the message now being
  // dispatched; it runs after the handler returns.
  void Default() { defaultWanted_ = true; }
  bool defaultWanted_ = false;

 private:
  HWND handle_ = nullptr;
};
