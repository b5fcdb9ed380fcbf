// What the catalogue's rows mean for a test: the buttons a restore of the
// defaults leaves checked, the clicks that take every row away from its
// default, and files holding every key away from or at its default. Taken
// from SettingCatalogue(), so a new row is in them without an edit here;
// the natively run catalogue tests and the end-to-end suite share them.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue.h"

// What a write of value puts in the file for row.
inline int StoredFor(const SettingRow& row, int value) {
  for (int i = 0; i < row.buttonCount; ++i)
    if (row.buttons[i].value == value) return row.buttons[i].stored;
  return value;
}

// A value other than the row's default: a box's other state, a radio row's
// last button that is not the default.
inline int AwayValue(const SettingRow& row) {
  if (row.kind == SettingKind::CheckBox) return row.defaultValue == 1 ? 0 : 1;
  for (int i = row.buttonCount - 1; i >= 0; --i)
    if (row.buttons[i].value != row.defaultValue) return row.buttons[i].value;
  return row.defaultValue;
}

// The buttons showing each row's value of value(row), in id order: a radio
// row's button of that value, a box when it is 1.
template <class Value>
std::vector<int> ButtonsShowing(Value value) {
  std::vector<int> ids;
  for (const SettingRow& row : SettingCatalogue()) {
    const int shown = value(row);
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == shown) ids.push_back(row.buttons[i].id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// What a restore of the defaults leaves checked.
inline std::vector<int> DefaultButtons() {
  return ButtonsShowing([](const SettingRow& row) { return row.defaultValue; });
}

// A player's clicks, from the defaults, that take every row away from it:
// each box, and each radio row's away button.
inline std::vector<int> AwayClicks() {
  std::vector<int> ids;
  for (const SettingRow& row : SettingCatalogue()) {
    for (int i = 0; i < row.buttonCount; ++i)
      if (row.buttons[i].value == AwayValue(row)) ids.push_back(row.buttons[i].id);
  }
  return ids;
}

// A file's sections in order, each with its lines of keys.
using SectionKeys = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The keys of section, which joins the end of sections the first time.
inline std::vector<std::string>& KeysOf(SectionKeys& sections, const std::string& section) {
  for (auto& [name, keys] : sections)
    if (name == section) return keys;
  return sections.emplace_back(section, std::vector<std::string>()).second;
}

inline std::vector<std::string> LinesOf(const SectionKeys& sections) {
  std::vector<std::string> lines;
  for (const auto& [section, keys] : sections) {
    lines.push_back("[" + section + "]");
    lines.insert(lines.end(), keys.begin(), keys.end());
  }
  return lines;
}

inline std::string KeyLine(const std::string& key, int value) { return key + "=" + std::to_string(value); }

// The lines of a file holding every row's key as value(row) stores it, each
// row's companions after its key at companion(value written by a save),
// sections in the order the table first names them.
template <class Value, class Companion>
std::vector<std::string> EveryKeyLines(Value value, Companion companion) {
  SectionKeys sections;
  for (const SettingRow& row : SettingCatalogue()) {
    std::vector<std::string>& keys = KeysOf(sections, row.section);
    keys.push_back(KeyLine(row.key, StoredFor(row, value(row))));
    for (int c = 0; c < row.companionCount; ++c)
      keys.push_back(KeyLine(row.companions[c].key, companion(row.companions[c].value)));
  }
  return LinesOf(sections);
}

// Every key away from its default; the companions away from what a save
// writes too, so a write of them shows.
inline std::vector<std::string> EveryKeyAway() {
  return EveryKeyLines(AwayValue, [](int written) { return written + 5; });
}

// Every key at its default, the companions as a save writes them: a
// restore and an apply change nothing here.
inline std::vector<std::string> EveryKeyAtDefault() {
  return EveryKeyLines([](const SettingRow& row) { return row.defaultValue; },
                       [](int written) { return written; });
}

// The keys a restore and an apply write into an empty file: each row whose
// default is not what its missing key reads as, and its companions; as the
// store adds them, sections in the order first written, each section's keys
// newest first.
inline std::vector<std::string> DefaultsWrittenIntoAnEmptyFile() {
  SectionKeys sections;
  for (const SettingRow& row : SettingCatalogue()) {
    if (row.defaultValue == row.missingValue) continue;
    std::vector<std::string>& keys = KeysOf(sections, row.section);
    keys.insert(keys.begin(), KeyLine(row.key, StoredFor(row, row.defaultValue)));
    for (int c = 0; c < row.companionCount; ++c)
      keys.insert(keys.begin(), KeyLine(row.companions[c].key, row.companions[c].value));
  }
  return LinesOf(sections);
}
