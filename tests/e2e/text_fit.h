// Measuring a dialog from inside the tool's process: each control's text in
// the control's own font against the room the control leaves for it, the
// glyphs that font lacks, the texts of the dialog's tooltips, and the end
// of its window menu. Wine does
// not marshal these queries (GDI handles, TTM_ENUMTOOLS) across processes,
// so a message hook (text_fit_hook.cpp) runs MeasureDialog in the tool and
// hands the report back through shared memory.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

// The report as it crosses processes: fixed-size fields only, the same
// layout for 32- and 64-bit builds.
struct FitRecord {
  int32_t id;              // GetDlgCtrlID (-1: none)
  int32_t style;           // GWL_STYLE
  RECT rect;               // in the dialog's client pixels
  int32_t neededWidth, neededHeight;  // DT_CALCRECT, one line
  int32_t roomWidth, roomHeight;      // what the control leaves its text
  int32_t missingGlyphs;   // characters of the text its font has no glyph for
  wchar_t text[160];
};

struct TipRecord {
  int32_t controlId;  // the tool's window, by its id
  uint32_t flags;     // TOOLINFO uFlags
  wchar_t text[320];
};

struct FitReport {
  int32_t controlCount;
  FitRecord controls[48];
  int32_t tooltipWindows;  // tooltip controls owned by the dialog
  int32_t tipCount;
  TipRecord tips[48];
  wchar_t fontFace[LF_FACESIZE];  // the dialog font's face as the template asks
  int32_t fontHeight;             // its lfHeight
  wchar_t shownTip[320];  // the tool a tooltip shows now (TTM_GETCURRENTTOOL), or empty
  // The dialog's window menu (GetSystemMenu), which Wine gives no other
  // process: its item count (-1: no menu), its last item, and whether a
  // separator comes before it.
  int32_t menuItemCount;
  uint32_t menuLastId;
  uint32_t menuLastState;  // MFS_*
  int32_t menuSeparatorBeforeLast;
  wchar_t menuLastText[80];
};

constexpr wchar_t kTextFitMessage[] = L"plix-e2e text fit";
// The shared memory for the reply to the thread whose id follows.
constexpr wchar_t kTextFitMappingPrefix[] = L"Local\\plix-e2e-text-fit-";

// Inside the tool: fills report for dialog.
void MeasureDialog(HWND dialog, FitReport* report);

// In the suite: the report of dialog, measured inside its process through
// the hook DLL (TextFitProbePath()); false when no report came back.
bool QueryTextFit(HWND dialog, FitReport* report);

// The hook DLL: PLIX_E2E_TEXT_PROBE when set, else the one the build made.
std::wstring TextFitProbePath();

// Where a record's text does not fit by more than slack pixels, as readable
// text; empty when it fits.
std::string FitProblem(const FitRecord& record, int slack = 0);
