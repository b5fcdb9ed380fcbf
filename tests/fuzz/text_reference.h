// Plain restatements of the Shift-JIS helpers' contracts, written for
// clarity rather than speed, that the fuzz targets compare against.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ref {

inline bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Returns the offset in src where extraction stopped; token receives the
// copied bytes.
inline size_t ExtractToken(const char* src, std::string& token, const char* delimiters,
                           bool skipBlanks) {
  size_t i = 0;
  token.clear();
  for (;;) {
    const char c = src[i];
    if (c == '\0' || std::strchr(delimiters, c) != nullptr) break;
    if (c == '"') {
      ++i;
      while (src[i] != '\0' && src[i] != '"') token += src[i++];
      if (src[i] == '\0') break;
      ++i;
      continue;
    }
    if (skipBlanks && (c == ' ' || c == '\t')) {
      ++i;
      continue;
    }
    if (skipBlanks && c == '\r' && src[i + 1] == '\n') {
      i += 2;
      continue;
    }
    token += c;
    ++i;
  }
  return i;
}

inline int32_t ParseInteger(const char* text) {
  const size_t n = std::strlen(text);
  uint32_t sum = 0;
  uint32_t place = 1;
  if (n >= 2 && text[0] == '0' && text[1] == 'x') {
    for (size_t i = n; i-- > 2;) {
      const int b = static_cast<signed char>(text[i]);
      const int digit = (b >= '0' && b <= '9') ? b - '0' : (b | 0x20) - 0x57;
      sum += static_cast<uint32_t>(digit) * place;
      place *= 16;
    }
    return static_cast<int32_t>(sum);
  }
  bool negative = false;
  for (size_t i = n; i-- > 0;) {
    const char b = text[i];
    if (b >= '0' && b <= '9') sum += static_cast<uint32_t>(b - '0') * place;
    if (b == '-') negative = true;
    place *= 10;
  }
  return static_cast<int32_t>(negative ? 0u - sum : sum);
}

}  // namespace ref
