// What the tool's dialog must show: the Japanese texts it is made with, and
// template 102 as the exe carries it, with the settings' buttons as the
// catalogue gives them.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/resource.h"
#include "plixcfg_version.h"
#include "tests/japanese_texts.h"
#include "tests/e2e/tool_resources.h"

const std::wstring kStatusLoaded = Wide(kJapaneseStatusLoaded);
const std::wstring kStatusMissing = Wide(kJapaneseStatusMissing);
const std::wstring kStatusApplied = Wide(kJapaneseStatusApplied);
const std::wstring kCaption = Wide(kJapaneseCaption);

// The buttons that show settings, in id order: every button of the
// catalogue's rows.
inline const std::vector<int>& SettingButtons() {
  static const std::vector<int> ids = [] {
    std::vector<int> all;
    for (const SettingRow& row : SettingCatalogue())
      for (int i = 0; i < row.buttonCount; ++i) all.push_back(row.buttons[i].id);
    std::sort(all.begin(), all.end());
    return all;
  }();
  return ids;
}

// What an empty file shows, in id order: each row's button for its
// missing-key value (a box only when that value is 1).
inline const std::vector<int>& MissingKeyButtons() {
  static const std::vector<int> ids = [] {
    std::vector<int> shown;
    for (const SettingRow& row : SettingCatalogue())
      for (int i = 0; i < row.buttonCount; ++i)
        if (row.buttons[i].value == row.missingValue) shown.push_back(row.buttons[i].id);
    std::sort(shown.begin(), shown.end());
    return shown;
  }();
  return ids;
}

enum ControlKind { kPush, kGroupBox, kRadio, kCheck, kStatic, kOther };

struct TemplateControl {
  int id;  // -1: no id
  ControlKind kind;
  std::wstring text;  // the Japanese text
  int x, y, w, h;  // dialog units
  DWORD flags;     // WS_GROUP / WS_TABSTOP
};

inline ControlKind KindOf(const DialogControl& c) {
  if (c.windowClass.ordinal == 0x82) return kStatic;
  if (c.windowClass.ordinal != 0x80) return kOther;
  switch (c.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return kPush;
    case BS_GROUPBOX: return kGroupBox;
    case BS_AUTORADIOBUTTON: return kRadio;
    case BS_AUTOCHECKBOX: return kCheck;
    default: return kOther;
  }
}

// Template 102's controls in tab order, as the exe's Japanese dialog has
// them, each with its Japanese text; empty (and said on stderr) when the
// exe's dialog cannot be read.
inline const std::vector<TemplateControl>& TemplateControls() {
  static const std::vector<TemplateControl> controls = [] {
    std::vector<TemplateControl> all;
    DialogTemplate dialog;
    std::string error;
    if (!ToolDialog(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), &dialog, &error)) {
      std::fprintf(stderr, "template 102: %s\n", error.c_str());
      return all;
    }
    const auto& texts = kJapaneseControlTexts;
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
      const DialogControl& c = dialog.controls[i];
      all.push_back({c.id, KindOf(c), i < std::size(texts) ? Wide(texts[i]) : L"<no Japanese text>", c.x, c.y, c.w, c.h,
                     c.style & (WS_GROUP | WS_TABSTOP)});
    }
    return all;
  }();
  return controls;
}

// Template 102's size in dialog units, as the exe's Japanese dialog has it;
// 0 x 0 (and said on stderr) when the exe's dialog cannot be read.
inline SIZE TemplateSize() {
  static const SIZE size = [] {
    DialogTemplate dialog;
    std::string error;
    if (!ToolDialog(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), &dialog, &error)) {
      std::fprintf(stderr, "template 102: %s\n", error.c_str());
      return SIZE{0, 0};
    }
    return SIZE{dialog.w, dialog.h};
  }();
  return size;
}

// The radio buttons of id's auto-radio group (id itself included), from the
// template's group flags; empty when id is not a radio button.
inline std::vector<int> RadioGroupOf(int id) {
  const auto& controls = TemplateControls();
  std::vector<int> group;
  bool found = false;
  for (const TemplateControl& c : controls) {
    if (c.flags & WS_GROUP) {
      if (found) break;
      group.clear();
    }
    if (c.kind == kRadio) group.push_back(c.id);
    if (c.id == id) found = c.kind == kRadio;
  }
  return found ? group : std::vector<int>();
}
