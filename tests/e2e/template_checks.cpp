/*
 * Compares the live dialog with its template and gives the Tab order from both sides. TabOrder
 * asks the dialog manager about the running dialog, while TabStops derives a list of the same form
 * from the template rows and the buttons said to be checked, so that the two can be compared.
 * ExpectLikeTemplate uses non-fatal checks, so one control can report several differences.
 */
#include "tests/e2e/template_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/dialog_driver.h"

void ExpectLikeTemplate(HWND dialog, HWND control, const TemplateControl& row) {
  // Only the low 16 bits count, so an id of -1 matches one of 65535.
  EXPECT_EQ(::GetDlgCtrlID(control) & 0xFFFF, row.id & 0xFFFF);
  wchar_t cls[64] = {};
  ::GetClassNameW(control, cls, 64);
  EXPECT_STRCASEEQ(Narrow(cls).c_str(), row.kind == kStatic ? "Static" : "Button");

  const DWORD style = static_cast<DWORD>(::GetWindowLongW(control, GWL_STYLE));
  const DWORD low = style & 0xFFFF;
  switch (row.kind) {
    case kPush:  // the dialog manager may mark the focused one default
      EXPECT_TRUE(low == BS_PUSHBUTTON || low == BS_DEFPUSHBUTTON) << std::hex << style;
      break;
    case kGroupBox: EXPECT_EQ(low, DWORD(BS_GROUPBOX)) << std::hex << style; break;
    case kRadio: EXPECT_EQ(low, DWORD(BS_AUTORADIOBUTTON)) << std::hex << style; break;
    case kCheck: EXPECT_EQ(low, DWORD(BS_AUTOCHECKBOX)) << std::hex << style; break;
    case kStatic: EXPECT_EQ(low, DWORD(SS_LEFT)) << std::hex << style; break;
    case kOther: ADD_FAILURE() << "template 102 has a control of a kind the dialog does not use"; break;
  }
  // A radio button's tab stop follows its check mark (the button class
  // moves it), so only the checked one of a group is reached by Tab.
  DWORD flags = row.flags;
  if (row.kind == kRadio) flags = (flags & ~WS_TABSTOP) | (IsChecked(dialog, row.id) ? WS_TABSTOP : 0);
  // The whole upper half must be equal: a disabled or hidden control, or a border the row does not
  // have, fails here as well.
  EXPECT_EQ(style & 0xFFFF0000, WS_CHILD | WS_VISIBLE | flags) << std::hex << "style " << style;
}

std::vector<int> TabOrder(HWND dialog) {
  std::vector<int> order;
  HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The walk ends when Tab comes round to the first stop; the limit of 40 ends it if that never
  // happens.
  for (HWND at = first; at && order.size() < 40;) {
    order.push_back(::GetDlgCtrlID(at));
    at = ::GetNextDlgTabItem(dialog, at, FALSE);
    if (at == first) break;
  }
  return order;
}

std::vector<int> TabStops(const std::vector<int>& checked) {
  std::vector<int> stops;
  for (const TemplateControl& c : TemplateControls()) {
    // A group is handled once, at the button that carries WS_GROUP, and a group with nothing
    // checked adds no stop there.
    if (c.kind == kRadio && (c.flags & WS_GROUP)) {
      for (int id : RadioGroupOf(c.id))
        if (std::count(checked.begin(), checked.end(), id)) stops.push_back(id);
    } else if (c.flags & WS_TABSTOP) {
      stops.push_back(c.id);
    }
  }
  return stops;
}

const std::vector<int>& MissingKeyTabOrder() {
  static const std::vector<int> order = TabStops(MissingKeyButtons());
  return order;
}
