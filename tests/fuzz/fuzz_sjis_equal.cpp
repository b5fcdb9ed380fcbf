// SjisEqualNoCase: reflexive on any text, symmetric and equal to a plain
// ASCII case-folding comparison on ASCII-only text, and never reads past
// either NUL (the strings are exact-size heap copies).
//
// Input: the first text, a 0 byte, the second text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "textutil/sjis.h"

namespace {

std::vector<char> Copy(const std::string& s) {
  std::vector<char> v(s.begin(), s.end());
  v.push_back('\0');
  return v;
}

bool IsAscii(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

bool AsciiEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* split = static_cast<const char*>(std::memchr(bytes, '\0', size));
  const std::string a(bytes, split ? split - bytes : size);
  std::string b;
  if (split) {
    b.assign(split + 1, bytes + size - (split + 1));
    b.resize(std::strlen(b.c_str()));
  }
  std::vector<char> ca = Copy(a), ca2 = Copy(a), cb = Copy(b);

  const int ab = SjisEqualNoCase(ca.data(), cb.data());
  const int ba = SjisEqualNoCase(cb.data(), ca.data());
  FUZZ_CHECK(ab == 0 || ab == 1, "result %d", ab);
  FUZZ_CHECK(SjisEqualNoCase(ca.data(), ca2.data()) == 1, "a != a for \"%s\"", a.c_str());
  FUZZ_CHECK(SjisEqualNoCase(cb.data(), cb.data()) == 1, "b != b for \"%s\"", b.c_str());
  if (IsAscii(a) && IsAscii(b)) {
    FUZZ_CHECK(ab == ba, "not symmetric: \"%s\" \"%s\"", a.c_str(), b.c_str());
    FUZZ_CHECK(ab == AsciiEqualNoCase(a, b), "\"%s\" vs \"%s\" gave %d", a.c_str(), b.c_str(),
               ab);
  }
  return 0;
}
