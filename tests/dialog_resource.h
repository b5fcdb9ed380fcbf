// Compiled resources read as bytes: the entries of a .res file, an extended
// dialog template and a string-table block. Portable, so the unit tests read
// what windres made of each language's script, and the end-to-end suite what
// the exe carries, with the same code. Every read is bounds-checked: a short
// or odd input gives false, never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A type or name: an ordinal, or a string when ordinal is negative.
struct ResourceName {
  int ordinal = -1;
  std::u16string text;
};

struct ResourceEntry {
  ResourceName type;
  ResourceName name;
  uint16_t language = 0;
  std::string data;
};

inline constexpr int kResourceDialog = 5;   // RT_DIALOG
inline constexpr int kResourceString = 6;   // RT_STRING

// The entries of a .res file (the empty first one left out).
bool ParseResFile(const std::string& bytes, std::vector<ResourceEntry>* entries);

struct DialogControl {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, w = 0, h = 0;  // dialog units
  int id = 0;                      // -1 for a control without one
  ResourceName windowClass;        // 0x80 button, 0x82 static, ... (a named
                                   // system class as its ordinal)
  ResourceName text;
};

struct DialogTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::u16string caption;
  int fontSize = 0, fontWeight = 0, fontItalic = 0, fontCharset = 0;
  std::u16string fontFace;
  std::vector<DialogControl> controls;  // in template order, the tab order
};

// A DLGTEMPLATEEX and its items.
bool ParseDialogTemplate(const std::string& bytes, DialogTemplate* dialog);

// The strings of a string-table block; an entry of length 0 is absent.
bool ParseStringBlock(const std::string& bytes, std::u16string (&strings)[16]);

// The strings of every block of language in entries, by string id.
std::vector<std::pair<int, std::u16string>> StringsOf(const std::vector<ResourceEntry>& entries,
                                                      uint16_t language);

// The entry of type named id in language, or null.
const ResourceEntry* FindEntry(const std::vector<ResourceEntry>& entries, int type, int id,
                               uint16_t language);

// UTF-16 to UTF-8, for messages and comparisons with source text.
std::string Utf8(const std::u16string& text);
