// ExtractToken against its plain restatement: the same token, the same stop,
// and no write beyond the strlen(src) + 1 bytes its contract asks for.
//
// Input: one flag byte (bit 0 skipBlanks, bits 1-3 the delimiter count),
// the delimiter bytes, then the text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/text_reference.h"
#include "textutil/sjis.h"

namespace {
const size_t kGuard = 16;
const unsigned char kMarker = 0xA5;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool skipBlanks = data[0] & 1;
  size_t delimiterCount = (data[0] >> 1) & 7;
  size_t pos = 1;
  std::string delimiters;
  while (delimiterCount-- > 0 && pos < size) {
    if (data[pos] != 0) delimiters += static_cast<char>(data[pos]);
    ++pos;
  }
  std::string text(reinterpret_cast<const char*>(data) + pos, size - pos);
  text.resize(std::strlen(text.c_str()));

  // Exact-size heap copies, so a read past either NUL is caught.
  std::vector<char> src(text.begin(), text.end());
  src.push_back('\0');
  std::vector<char> delim(delimiters.begin(), delimiters.end());
  delim.push_back('\0');
  std::vector<char> dst(text.size() + 1 + kGuard, static_cast<char>(kMarker));

  const char* stop = ExtractToken(src.data(), dst.data(), delim.data(), skipBlanks);

  for (size_t i = text.size() + 1; i < dst.size(); ++i) {
    FUZZ_CHECK(static_cast<unsigned char>(dst[i]) == kMarker, "write past dst at +%zu", i);
  }
  std::string want;
  const size_t wantStop = ref::ExtractToken(src.data(), want, delim.data(), skipBlanks);
  FUZZ_CHECK(stop == src.data() + wantStop, "stopped at %td, expected %zu", stop - src.data(),
             wantStop);
  FUZZ_CHECK(std::memchr(dst.data(), '\0', text.size() + 1) != nullptr, "dst not terminated");
  FUZZ_CHECK(std::string(dst.data()) == want, "token \"%s\", expected \"%s\"", dst.data(),
             want.c_str());
  return 0;
}
