// The languages the tool speaks and how the one shown is chosen: from the
// user's UI language (a Windows LANGID: primary language in the low 10 bits,
// sub-language above), once at start. Each language is one resource file
// under res/lang/ whose LANGUAGE statement is the row's resourceLanguage.
// Also reads one string out of a string-table resource block, so strings can
// be taken from the chosen language's table rather than the thread's.
// Portable: no window, no resource calls.
#pragma once

#include <cstddef>
#include <cstdint>

struct UiLanguage {
  const char* tag;             // BCP 47 tag, also the name of its resource file
  uint16_t resourceLanguage;   // LANGID of its dialog and string table
  uint16_t primaryLanguage;    // the user languages it serves (PRIMARYLANGID)
  // Sub-languages it serves (SUBLANGID); every one when the count is 0.
  std::size_t subLanguageCount;
  uint16_t subLanguages[6];
};

// Every language, the fallback (English) first.
const UiLanguage* UiLanguages(std::size_t* count);

// The language shown to a user whose UI language is userLanguage: the row
// serving its primary and sub-language, else English. Never null.
const UiLanguage& UiLanguageFor(uint16_t userLanguage);

// String index (0..15) of a string-table block of words UTF-16 units: each
// entry is a length followed by that many units. False when index is out
// of range or the block ends early; *text and *length then say nothing.
bool StringFromBlock(const uint16_t* block, std::size_t words, unsigned index,
                     const uint16_t** text, std::size_t* length);
