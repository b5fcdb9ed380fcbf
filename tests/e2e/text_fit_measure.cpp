// The measuring half of text_fit.h, run inside the tool by the hook DLL.
#include <windows.h>

#include <commctrl.h>

#include <cwchar>

#include "tests/e2e/text_fit.h"

namespace {

// The room a control's painting leaves for its text, in client pixels,
// after the button control's layout: a check or radio box with a gap of
// half a digit before the text; a group box's caption inset by 7 px on
// each side; a push button's frame of 3 px.
SIZE TextRoom(HWND control, HDC dc, LONG style, bool isButton) {
  RECT client = {};
  ::GetClientRect(control, &client);
  SIZE room = {client.right - client.left, client.bottom - client.top};
  if (!isButton) return room;
  // The fixed sizes below are for 96 dpi and are scaled: at 192 dpi the 3 px frame becomes 6, so a
  // push button loses 12 px each way.
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      room.cx -= 2 * ::MulDiv(3, dpi, 96);
      room.cy -= 2 * ::MulDiv(3, dpi, 96);
      break;
    case BS_GROUPBOX:
      room.cx -= 2 * ::MulDiv(7, dpi, 96);
      break;
    default: {
      INT digit = 0;
      ::GetCharWidth32W(dc, L'0', L'0', &digit);
      // At 96 dpi with a digit 7 px wide this takes 12 + 1 + 3 = 16 px. The digit is measured in
      // the font selected into dc, so the caller must select the control's font first.
      room.cx -= ::MulDiv(12, dpi, 96) + 1 + digit / 2;
      break;
    }
  }
  return room;
}

// Counts the characters the font selected into dc cannot show. An ampersand is skipped, as it
// normally marks the access key and is not drawn. If the glyph query itself fails, the whole
// length is returned, so the failure shows up as missing glyphs and does not pass for a good font.
int MissingGlyphs(HDC dc, const wchar_t* text) {
  const int length = static_cast<int>(std::wcslen(text));
  WORD glyphs[160] = {};
  if (length == 0 || length > 160) return 0;
  if (::GetGlyphIndicesW(dc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
    return length;
  int missing = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != L'&' && glyphs[i] == 0xFFFF) ++missing;
  }
  return missing;
}

void MeasureControl(HWND dialog, HWND control, FitRecord* out) {
  out->id = ::GetDlgCtrlID(control);
  // An id of -1 may come back as 65535; both are stored as -1.
  if ((out->id & 0xFFFF) == 0xFFFF) out->id = -1;
  out->style = ::GetWindowLongW(control, GWL_STYLE);
  ::GetWindowRect(control, &out->rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&out->rect), 2);
  ::GetWindowTextW(control, out->text, 160);

  wchar_t cls[32] = {};
  ::GetClassNameW(control, cls, 32);
  const bool isButton = ::lstrcmpiW(cls, L"Button") == 0;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  HDC dc = ::GetDC(control);
  // A null answer to WM_GETFONT means the control draws in the system font. The font stays
  // selected until the size, the room and the glyphs have all been measured.
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
  RECT needed = {0, 0, 0, 0};
  UINT flags = DT_CALCRECT | DT_SINGLELINE;
  // The SS_NOPREFIX bit has another meaning among the button styles, so it is tested for other
  // controls only. Without DT_NOPREFIX, "&Save" is measured as "Save".
  if (!isButton && (out->style & SS_NOPREFIX)) flags |= DT_NOPREFIX;
  ::DrawTextW(dc, out->text, -1, &needed, flags);
  out->neededWidth = needed.right - needed.left;
  out->neededHeight = needed.bottom - needed.top;
  const SIZE room = TextRoom(control, dc, out->style, isButton);
  out->roomWidth = room.cx;
  out->roomHeight = room.cy;
  out->missingGlyphs = MissingGlyphs(dc, out->text);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
}

struct TooltipSearch {
  HWND dialog;
  HWND found[8];
  int count;
};

// Keeps the tooltip controls owned by the dialog. It returns TRUE even when the array is full, so
// the enumeration runs to its end and further tooltips are passed over.
BOOL CALLBACK CollectTooltip(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<TooltipSearch*>(param);
  wchar_t cls[32] = {};
  ::GetClassNameW(window, cls, 32);
  if (::lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0 && ::GetWindow(window, GW_OWNER) == search->dialog &&
      search->count < 8) {
    search->found[search->count++] = window;
  }
  return TRUE;
}

void ReadTips(HWND tooltip, FitReport* report) {
  const int tools = static_cast<int>(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < tools && report->tipCount < 48; ++i) {
    TipRecord& tip = report->tips[report->tipCount];
    TOOLINFOW info = {};
    info.cbSize = sizeof info;
    // A tool that cannot be read leaves tipCount alone, so the next one uses the same slot.
    if (!::SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info))) continue;
    tip.flags = info.uFlags;
    // With TTF_IDISHWND, uId is a window handle, which is turned into the control's id so the
    // suite can match it with the template.
    tip.controlId = (info.uFlags & TTF_IDISHWND)
                        ? ::GetDlgCtrlID(reinterpret_cast<HWND>(info.uId))
                        : static_cast<int32_t>(info.uId);
    // info still holds the owner window and uId from the enumeration, which is how TTM_GETTEXTW
    // knows the tool; only the text buffer is new. The 320 is the size of tip.text.
    info.lpszText = tip.text;
    ::SendMessageW(tooltip, TTM_GETTEXTW, 320, reinterpret_cast<LPARAM>(&info));
    ++report->tipCount;
  }
  if (::IsWindowVisible(tooltip)) {
    TOOLINFOW current = {};
    current.cbSize = sizeof current;
    current.lpszText = report->shownTip;
    if (!::SendMessageW(tooltip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&current)))
      report->shownTip[0] = L'\0';
  }
}

void ReadWindowMenu(HWND dialog, FitReport* report) {
  // Set before the first return, so that a dialog without a menu differs from one whose menu is
  // empty (0).
  report->menuItemCount = -1;
  // FALSE fetches the menu as it stands; TRUE would reset it and lose the items the tool added.
  HMENU menu = ::GetSystemMenu(dialog, FALSE);
  if (!menu) return;
  const int count = ::GetMenuItemCount(menu);
  report->menuItemCount = count;
  if (count <= 0) return;
  MENUITEMINFOW last = {};
  last.cbSize = sizeof last;
  last.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
  last.dwTypeData = report->menuLastText;
  last.cch = 80;
  if (::GetMenuItemInfoW(menu, static_cast<UINT>(count - 1), TRUE, &last)) {
    report->menuLastId = last.wID;
    report->menuLastState = last.fState;
  }
  MENUITEMINFOW before = {};
  before.cbSize = sizeof before;
  before.fMask = MIIM_FTYPE;
  // Positions count from zero: of 7 items the last is at 6 and the one before it at 5. A menu of
  // one item has nothing before it.
  report->menuSeparatorBeforeLast =
      count >= 2 && ::GetMenuItemInfoW(menu, static_cast<UINT>(count - 2), TRUE, &before) &&
      (before.fType & MFT_SEPARATOR) != 0;
}

}  // namespace

// Must run on the thread that owns the dialog, because the tooltips are looked for among the
// current thread's windows. The report is cleared first, since the counts below start from zero
// and fields that cannot be read keep that value.
void MeasureDialog(HWND dialog, FitReport* report) {
  *report = FitReport{};
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control && report->controlCount < 48;
       control = ::GetWindow(control, GW_HWNDNEXT)) {
    MeasureControl(dialog, control, &report->controls[report->controlCount++]);
  }
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
  LOGFONTW logical = {};
  if (font && ::GetObjectW(font, sizeof logical, &logical)) {
    // At most LF_FACESIZE - 1 characters are copied; the cleared report supplies the terminator.
    std::wcsncpy(report->fontFace, logical.lfFaceName, LF_FACESIZE - 1);
    report->fontHeight = logical.lfHeight;
  }
  TooltipSearch search = {dialog, {}, 0};
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectTooltip, reinterpret_cast<LPARAM>(&search));
  report->tooltipWindows = search.count;
  for (int i = 0; i < search.count; ++i) ReadTips(search.found[i], report);
  ReadWindowMenu(dialog, report);
}
