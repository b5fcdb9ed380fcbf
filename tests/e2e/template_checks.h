// Checks of the live dialog against template 102 (dialog_template.h),
// shared by the Japanese dialog's cases and each language's.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/e2e/dialog_template.h"

// Expects control, a child of dialog, to be row's control: its id, window
// class, button kind and group and tab-stop flags.
void ExpectLikeTemplate(HWND dialog, HWND control, const TemplateControl& row);

// The ids Tab reaches from the dialog's first tab stop, in order.
std::vector<int> TabOrder(HWND dialog);

// The tab stops as template 102 gives them for a dialog showing checked:
// each radio group stops at its checked button.
std::vector<int> TabStops(const std::vector<int>& checked);

// TabOrder of a dialog that shows an empty file: the checked radio button
// of each group stands for its group.
const std::vector<int>& MissingKeyTabOrder();
