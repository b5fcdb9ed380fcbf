// SjisFindLastByte: the result is the start of a character (never the second
// byte of a double-byte one), holds ch, and no later character does.
//
// Input: ch, then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/text_reference.h"
#include "textutil/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char ch = static_cast<char>(data[0]);
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  const size_t length = std::strlen(text.data());

  const char* found = SjisFindLastByte(text.data(), ch);

  // Character starts by the lead-byte rule; a lead byte before the NUL is a
  // character of its own.
  std::vector<bool> start(length, false);
  const char* last = nullptr;
  for (size_t i = 0; i < length;) {
    start[i] = true;
    if (ref::IsLead(static_cast<unsigned char>(text[i]))) {
      i += (i + 1 < length) ? 2 : 1;
      continue;
    }
    if (text[i] == ch) last = text.data() + i;
    ++i;
  }
  if (ch == '\0') return 0;  // the terminator itself: no contract
  if (found == nullptr) {
    FUZZ_CHECK(last == nullptr, "missed ch at %td", last - text.data());
    return 0;
  }
  const ptrdiff_t at = found - text.data();
  FUZZ_CHECK(at >= 0 && static_cast<size_t>(at) < length, "result %td outside the text", at);
  FUZZ_CHECK(start[at], "returned the second byte of a double-byte character at %td", at);
  FUZZ_CHECK(*found == ch, "result holds 0x%02X", static_cast<unsigned char>(*found));
  // A lone lead byte at the end may count as a single-byte character.
  const bool loneLead = static_cast<size_t>(at) == length - 1 &&
                        ref::IsLead(static_cast<unsigned char>(*found));
  FUZZ_CHECK(found == last || loneLead, "returned %td, last match at %td", at,
             last ? last - text.data() : -1);
  return 0;
}
