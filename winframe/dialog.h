// CDialog: a modal dialog built from a dialog template of the program's
// resources, with its messages dispatched through a small message map.
//
// A derived dialog lists its handlers in GetMessageMap (OnMessage and
// OnClicked entries); messages without an entry get the system's default
// dialog handling, except the buttons IDOK and IDCANCEL (Enter, Esc, and the
// close box through WM_CLOSE), which call OnOK and OnCancel.
#pragma once

#include <cstddef>

#include "winframe/wnd.h"

class CDialog;

struct MessageEntry {
  UINT message;    // WM_COMMAND for a button click
  int controlId;   // the clicked button; 0 for other messages
  // Runs the handler; gives what the dialog procedure returns.
  INT_PTR (*handler)(CDialog& dialog, WPARAM wParam, LPARAM lParam);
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

  // Message-map entries: Handler is a member of the derived dialog, and its
  // type says what the message's result is.
  //   void ()                  none; the message counts as handled unless
  //                            the handler asked for Default()
  //   LRESULT (WPARAM, LPARAM) the result, as a window procedure returns it
  //                            (handed on through DWLP_MSGRESULT), unless
  //                            the handler asked for Default()
  //   HICON ()                 the icon of WM_QUERYDRAGICON, one of the
  //                            messages whose result a dialog procedure
  //                            returns directly
  template <auto Handler>
  static MessageEntry OnMessage(UINT message) {
    return {message, 0, &Call<Handler>};
  }
  // A click on button controlId; a void () handler.
  template <auto Handler>
  static MessageEntry OnClicked(int controlId) {
    return {WM_COMMAND, controlId, &Call<Handler>};
  }

 private:
  template <auto Handler>
  static INT_PTR Call(CDialog& dialog, WPARAM wParam, LPARAM lParam) {
    return Invoke(dialog, Handler, wParam, lParam);
  }
  template <class D>
  static INT_PTR Invoke(CDialog& dialog, void (D::*handler)(), WPARAM, LPARAM) {
    dialog.defaultWanted_ = false;
    (static_cast<D&>(dialog).*handler)();
    const bool handled = !dialog.defaultWanted_;
    dialog.defaultWanted_ = false;
    return handled ? TRUE : FALSE;
  }
  template <class D>
  static INT_PTR Invoke(CDialog& dialog, LRESULT (D::*handler)(WPARAM, LPARAM), WPARAM wParam,
                        LPARAM lParam) {
    dialog.defaultWanted_ = false;
    const LRESULT result = (static_cast<D&>(dialog).*handler)(wParam, lParam);
    if (dialog.defaultWanted_) {
      dialog.defaultWanted_ = false;
      return FALSE;
    }
    ::SetWindowLongPtrW(dialog.Handle(), DWLP_MSGRESULT, result);
    return TRUE;
  }
  template <class D>
  static INT_PTR Invoke(CDialog& dialog, HICON (D::*handler)(), WPARAM, LPARAM) {
    return reinterpret_cast<INT_PTR>((static_cast<D&>(dialog).*handler)());
  }

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  const MessageEntry* FindEntry(UINT message, int controlId) const;

  int templateId_;
  CWnd* parent_;
  LANGID language_;
};
