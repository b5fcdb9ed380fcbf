/*
 * Looks a string up in the chosen language's table and, when that fails, in that of the first row,
 * the fallback.
 */
#include "app/ui_text.h"

#include <cstdint>

#include "app/ui_language.h"
#include "winframe/module.h"

namespace {

// String id from the string table of language; false when its block is
// missing there.
bool StringIn(LANGID language, int id, std::wstring* out) {
  // Strings are stored in blocks of sixteen, numbered from 1: id 35 is entry 3 of block 3.
  const ResourceBytes block = FindResourceBytes(RT_STRING, id / 16 + 1, language);
  if (!block.data) return false;
  const uint16_t* text = nullptr;
  std::size_t length = 0;
  if (!StringFromBlock(static_cast<const uint16_t*>(block.data), block.size / 2,
                       static_cast<unsigned>(id % 16), &text, &length)) {
    return false;
  }
  out->assign(reinterpret_cast<const wchar_t*>(text), length);
  return true;
}

}  // namespace

LANGID UiResourceLanguage() {
  static const LANGID chosen = UiLanguageFor(::GetUserDefaultUILanguage()).resourceLanguage;
  return chosen;
}

std::wstring UiString(int id) {
  std::wstring text;
  // A negative id would give a negative remainder, so it ends here with an empty text.
  if (id < 0 || StringIn(UiResourceLanguage(), id, &text)) return text;
  std::size_t count = 0;
  StringIn(UiLanguages(&count)[0].resourceLanguage, id, &text);
  return text;
}
