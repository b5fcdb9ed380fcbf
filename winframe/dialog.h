// CDialog: a modal dialog built from a dialog template of the program's
// resources, with its messages dispatched through a small message map.
//
// A derived dialog lists its handlers in GetMessageMap (OnMessage, OnClicked,
// OnDragIcon, OnMessageResult entries); messages without an entry get the system's default
// dialog handling, except the buttons IDOK and IDCANCEL (Enter, Esc, and the
// close box through WM_CLOSE), which call OnOK and OnCancel.
#pragma once

#include <cstddef>

#include "winframe/wnd.h"

class CDialog;

struct MessageEntry {
  UINT message;    // WM_COMMAND for a button click
  int controlId;   // the clicked button; 0 for other messages
  void (CDialog::*handler)();     // every message but WM_QUERYDRAGICON
  HICON (CDialog::*iconHandler)();  // WM_QUERYDRAGICON
  LRESULT (CDialog::*resultHandler)(WPARAM, LPARAM);  // OnMessageResult
};

struct MessageMap {
  const MessageEntry* entries;
  std::size_t count;
};

// Passed to DoDataExchange; names the dialog whose controls are bound.
class CDataExchange {
 public:
  explicit CDataExchange(CWnd& dialog) : dialog(dialog) {}
  CWnd& dialog;
};

// Binds control to the dialog's control id (for as long as the dialog's
// window exists); a missing id leaves control detached.
void DDX_Control(CDataExchange& dx, int id, CWnd& control);

class CDialog : public CWnd {
 public:
  // templateId: the DIALOG resource; parent: the owner window, or null;
  // language: the template's language (LANGID), or 0 for the system's pick.
  // A template missing in that language falls back to the system's pick.
  CDialog(int templateId, CWnd* parent, LANGID language = 0);
  ~CDialog() override = default;

  // Creates the dialog and runs its modal loop until EndDialog. Returns the
  // value given to EndDialog, or -1 when the dialog could not be created.
  INT_PTR DoModal();
  // Ends the modal loop with result; the window is destroyed after the
  // current message has been handled.
  void EndDialog(int result);

 protected:
  virtual const MessageMap& GetMessageMap() const;
  // Binds the dialog's controls (DDX_Control); called by OnInitDialog.
  virtual void DoDataExchange(CDataExchange& dx);
  // WM_INITDIALOG: true lets the system set the focus to the first control.
  virtual bool OnInitDialog();
  // IDOK: ends the dialog with IDOK.
  virtual void OnOK();
  // IDCANCEL: ends the dialog with IDCANCEL.
  virtual void OnCancel();

  // Handlers a derived dialog extends: the default handling of the message.
  void OnPaint() { Default(); }
  void OnDestroy() { Default(); }

  // Message-map entries for handlers of a derived dialog D.
  template <class D>
  static MessageEntry OnMessage(UINT message, void (D::*handler)()) {
    return {message, 0, static_cast<void (CDialog::*)()>(handler), nullptr, nullptr};
  }
  template <class D>
  static MessageEntry OnClicked(int controlId, void (D::*handler)()) {
    return {WM_COMMAND, controlId, static_cast<void (CDialog::*)()>(handler), nullptr, nullptr};
  }
  template <class D>
  static MessageEntry OnDragIcon(HICON (D::*handler)()) {
    return {WM_QUERYDRAGICON, 0, nullptr, static_cast<HICON (CDialog::*)()>(handler), nullptr};
  }
  // A handler that gets the message's parameters and gives its result, as a
  // window procedure returns it (the dialog hands it on through
  // DWLP_MSGRESULT). The message counts as handled.
  template <class D>
  static MessageEntry OnMessageResult(UINT message, LRESULT (D::*handler)(WPARAM, LPARAM)) {
    return {message, 0, nullptr, nullptr, static_cast<LRESULT (CDialog::*)(WPARAM, LPARAM)>(handler)};
  }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  const MessageEntry* FindEntry(UINT message, int controlId) const;

  int templateId_;
  CWnd* parent_;
  LANGID language_;
};
