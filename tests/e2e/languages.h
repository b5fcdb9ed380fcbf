// What the dialog shows in each language: one row per language the tool
// speaks, its texts those of the exe's resources in that language.
#pragma once

#include <windows.h>

#include <cctype>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/ui_language.h"
#include "tests/e2e/case_row.h"
#include "tests/e2e/dialog_template.h"
#include "tests/e2e/tool_resources.h"

// name: the cases' suffix, Languages/*/<name>: the tag as a C identifier
// (zh-Hant is zh_Hant), as tests/e2e/CMakeLists.txt makes it.
struct LanguageRow : CaseRow {
  const char* tag;       // as app/ui_language.cpp and res/lang spell it
  LANGID uiLanguage;     // its resources' language, and GetUserDefaultUILanguage in its session
  // Pixels a text may lack of its room. Template 102 is kept exactly; in the
  // test prefix's stand-in for its font its widest check box (1014) lacks
  // one pixel, which only the closing bracket's blank right half needs.
  int fitSlack;
  // What the exe carries in the language, and why not when error is set.
  std::string error;
  std::wstring caption;
  std::wstring font;     // the dialog font's face
  std::vector<std::wstring> controls;  // in template order
  std::wstring statusLoaded, statusMissing, statusUnreadable, statusApplied;
  std::wstring saveFailed, saveFailedTitle;  // the message box's first line, its title
  std::vector<std::pair<int, std::wstring>> tips;  // button id, tooltip
};

// The row of language, its texts read from the exe.
inline LanguageRow LanguageOf(const UiLanguage& language) {
  static std::deque<std::string> names;  // the rows' names, for as long as the rows
  std::string name = language.tag;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  names.push_back(name);
  LanguageRow row;
  row.name = names.back().c_str();
  row.tag = language.tag;
  row.uiLanguage = language.resourceLanguage;
  row.fitSlack = std::string(language.tag) == "ja" ? 1 : 0;
  DialogTemplate dialog;
  if (!ToolDialog(row.uiLanguage, &dialog, &row.error)) return row;
  row.caption = Wide(dialog.caption);
  row.font = Wide(dialog.fontFace);
  for (const DialogControl& c : dialog.controls) row.controls.push_back(c.text.ordinal < 0 ? Wide(c.text.text) : L"");
  const std::pair<std::wstring*, int> strings[] = {
      {&row.statusLoaded, IDS_STATUS_LOADED},   {&row.statusMissing, IDS_STATUS_MISSING},
      {&row.statusUnreadable, IDS_STATUS_UNREADABLE}, {&row.statusApplied, IDS_STATUS_APPLIED},
      {&row.saveFailed, IDS_SAVE_FAILED},       {&row.saveFailedTitle, IDS_SAVE_FAILED_TITLE}};
  for (const auto& [text, id] : strings) {
    if (!ToolString(row.uiLanguage, id, text)) row.error += "no string " + std::to_string(id) + "; ";
  }
  std::vector<int> buttons = SettingButtons();
  buttons.insert(buttons.begin(), {IDC_APPLY, IDC_EXIT});
  for (int id : buttons) {
    std::wstring tip;
    if (ToolString(row.uiLanguage, IDS_TIP_BASE + id, &tip)) row.tips.emplace_back(id, tip);
    else row.error += "no hover help for " + std::to_string(id) + "; ";
  }
  return row;
}

// Every language the tool speaks (app/ui_language.cpp), English first.
inline const std::vector<LanguageRow>& Languages() {
  static const std::vector<LanguageRow> rows = [] {
    std::vector<LanguageRow> all;
    std::size_t count = 0;
    const UiLanguage* languages = UiLanguages(&count);
    for (std::size_t i = 0; i < count; ++i) all.push_back(LanguageOf(languages[i]));
    return all;
  }();
  return rows;
}

// The row named name (a LanguageRow::name); the first row when none is.
inline const LanguageRow& LanguageNamed(const char* name) {
  for (const LanguageRow& row : Languages()) {
    if (std::string(row.name) == name) return row;
  }
  return Languages().front();
}

// Whether this Wine session shows row's language and the exe carries it:
// each language's cases run in a session of its own locale
// (res/lang/languages.txt, tests/e2e/CMakeLists.txt).
inline ::testing::AssertionResult SessionShows(const LanguageRow& row) {
  if (!row.error.empty()) return ::testing::AssertionFailure() << row.tag << ": " << row.error;
  if (::GetUserDefaultUILanguage() == row.uiLanguage) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "this case needs a Wine session in " << row.tag
                                       << "'s locale (PLIX_WINE_LANG, from res/lang/languages.txt);"
                                       << " the build registers one per language";
}
