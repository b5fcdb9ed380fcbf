/*
 * Walks NUL-terminated Shift-JIS text in place, with no allocation. The comparison and the
 * last-byte search ask IsSjisLeadByte at each position whether to step over one byte or two,
 * whereas ExtractToken and ParseInteger take bytes singly. No state is kept between calls.
 */
#include "textutil/sjis.h"

#include <cstdint>

namespace {

unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

unsigned char FoldCase(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 0x20) : byte;
}

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

bool IsDelimiter(char byte, const char* delimiters) {
  for (const char* d = delimiters; *d; ++d) {
    if (*d == byte) return true;
  }
  return false;
}

}  // namespace

bool IsSjisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

int SjisEqualNoCase(const char* a, const char* b) {
  while (*a) {
    if (IsSjisLeadByte(Byte(a))) {
      if (*b != *a) return 0;
      // b[1] is safe to read: b[0] equals a nonzero byte.
      if (a[1] == '\0') {
        ++a;
        ++b;
        continue;
      }
      if (b[1] != a[1]) return 0;
      a += 2;
      b += 2;
      continue;
    }
    // If b ends first, its NUL differs from a's nonzero byte, so the loop returns before reading
    // past b.
    if (FoldCase(Byte(a)) != FoldCase(Byte(b))) return 0;
    ++a;
    ++b;
  }
  return *b == '\0' ? 1 : 0;
}

const char* SjisFindLastByte(const char* text, char ch) {
  const char* found = nullptr;
  while (*text) {
    if (IsSjisLeadByte(Byte(text))) {
      text += (text[1] != '\0') ? 2 : 1;
      continue;
    }
    if (*text == ch) found = text;
    ++text;
  }
  return found;
}

const char* ExtractToken(const char* src, char* dst, const char* delimiters, bool skipBlanks) {
  while (!IsDelimiter(*src, delimiters) && *src != '\0') {
    if (*src == '"') {
      ++src;
      while (*src != '"' && *src != '\0') *dst++ = *src++;
      // Leaves src on the NUL, so the returned pointer stays inside the text.
      if (*src == '\0') break;
      ++src;
      continue;
    }
    if (skipBlanks) {
      if (IsBlank(*src)) {
        ++src;
        continue;
      }
      // Reading src[1] stays in bounds: after a CR it is at worst the NUL.
      if (src[0] == '\r' && src[1] == '\n') {
        src += 2;
        continue;
      }
    }
    *dst++ = *src++;
  }
  *dst = '\0';
  return src;
}

int ParseInteger(const char* text, int* out) {
  *out = 0;
  // Unsigned arithmetic gives the 32-bit wrap without overflow.
  uint32_t sum = 0;
  uint32_t place = 1;
  const char* end = text;
  while (*end) ++end;

  if (text[0] == '0' && text[1] == 'x') {
    // Runs from the last digit to the first, so place starts at 1: "0x1F" adds 15 * 1, then 1 *
    // 16, giving 31.
    for (const char* p = end; p != text + 2;) {
      --p;
      const signed char byte = static_cast<signed char>(*p);
      const int digit = (byte >= '0' && byte <= '9') ? byte - '0' : (byte | 0x20) - 0x57;
      sum += static_cast<uint32_t>(digit) * place;
      place *= 16;
    }
  } else {
    bool negative = false;
    for (const char* p = end; p != text;) {
      --p;
      // A non-digit adds nothing, yet place still grows below: the comma in "1,000" makes the 1
      // worth 10000.
      if (*p >= '0' && *p <= '9') sum += static_cast<uint32_t>(*p - '0') * place;
      if (*p == '-') negative = true;
      place *= 10;
    }
    if (negative) sum = 0u - sum;
  }
  *out = static_cast<int>(sum);
  return 1;
}
