/*
 * Runs a modal dialog and routes its window messages to a CDialog object. DoModal passes the
 * object's address through the creation parameter; DialogProc stores it in the window's DWLP_USER
 * slot at WM_INITDIALOG and reads it back for later messages. Dispatch then looks for a handler in
 * the derived class's message map.
 */
#include "winframe/dialog.h"

#include "winframe/module.h"

void DDX_Control(CDataExchange& dx, int id, CWnd& control) {
  control.Attach(::GetDlgItem(dx.dialog.Handle(), id));
}

CDialog::CDialog(int templateId, CWnd* parent, LANGID language)
    : templateId_(templateId), parent_(parent), language_(language) {}

INT_PTR CDialog::DoModal() {
  HWND owner = parent_ != nullptr ? parent_->Handle() : nullptr;
  const ResourceBytes chosen =
      language_ != 0 ? FindResourceBytes(RT_DIALOG, templateId_, language_) : ResourceBytes{};
  // Only the lookup in an explicit language yields data; otherwise the system picks the template
  // below.
  if (chosen.data) {
    return ::DialogBoxIndirectParamW(ModuleHandle(), static_cast<LPCDLGTEMPLATEW>(chosen.data),
                                     owner, DialogProc, reinterpret_cast<LPARAM>(this));
  }
  return ::DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result) { ::EndDialog(Handle(), result); }

const MessageMap& CDialog::GetMessageMap() const {
  // Static because a reference is returned; the zero count keeps FindEntry from touching the null
  // entries.
  static const MessageMap none{nullptr, 0};
  return none;
}

void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
  CDataExchange dx(*this);
  DoDataExchange(dx);
  return true;
}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    // Must precede OnInitDialog, whose DDX_Control calls look up controls through Handle().
    dialog->Attach(window);
    return dialog->OnInitDialog() ? TRUE : FALSE;
  }
  // Messages before WM_INITDIALOG (WM_SETFONT and the creation messages) have
  // no object yet and get the default handling.
  auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  const INT_PTR result = dialog->Dispatch(message, wParam, lParam);
  // Unbinds only after Dispatch, so a handler for this last message still has its window handle.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->Attach(nullptr);
  }
  return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    const int id = LOWORD(wParam);
    // The map is searched before the defaults, so an entry for IDOK or IDCANCEL replaces OnOK or
    // OnCancel.
    if (const MessageEntry* entry = FindEntry(WM_COMMAND, id)) {
      // The handler's result is dropped: a mapped click counts as handled even if it called
      // Default().
      entry->handler(*this, wParam, lParam);
      return TRUE;
    }
    if (id == IDOK) {
      OnOK();
      return TRUE;
    }
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
    return FALSE;
  }
  const MessageEntry* entry = FindEntry(message, 0);
  return entry != nullptr ? entry->handler(*this, wParam, lParam) : FALSE;
}

const MessageEntry* CDialog::FindEntry(UINT message, int controlId) const {
  const MessageMap& map = GetMessageMap();
  for (std::size_t i = 0; i < map.count; ++i) {
    const MessageEntry& entry = map.entries[i];
    if (entry.message == message && entry.controlId == controlId) return &entry;
  }
  return nullptr;
}
