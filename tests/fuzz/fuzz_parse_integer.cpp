// ParseInteger against its plain restatement (32-bit wrap, every byte a
// place); UBSan catches signed overflow on the way.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/text_reference.h"
#include "textutil/sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  int value = 12345;
  const int result = ParseInteger(text.data(), &value);
  FUZZ_CHECK(result == 1, "returned %d", result);
  const int32_t want = ref::ParseInteger(text.data());
  FUZZ_CHECK(value == want, "read %d, expected %d", value, want);
  return 0;
}
