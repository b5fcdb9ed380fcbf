// ToFullWidth: stays within the 2n + 1 bytes its contract asks for, converts
// exactly the printable and half-width katakana characters, and a second
// pass over its output changes nothing.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/text_reference.h"
#include "textutil/fullwidth.h"

namespace {

const size_t kGuard = 16;
const char kMarker = static_cast<char>(0xA5);

void CheckGuard(const std::vector<char>& buffer, size_t room) {
  for (size_t i = room; i < buffer.size(); ++i) {
    FUZZ_CHECK(buffer[i] == kMarker, "write past %zu bytes at +%zu", room, i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> src(data, data + size);
  src.push_back('\0');
  const size_t n = std::strlen(src.data());

  // What the count and the length must be: each converted character doubles.
  int wantCount = 0;
  size_t wantLength = 0;
  for (size_t i = 0; i < n;) {
    const unsigned char b = static_cast<unsigned char>(src[i]);
    if (ref::IsLead(b)) {
      const size_t step = (i + 1 < n) ? 2 : 1;
      wantLength += step;
      i += step;
      continue;
    }
    if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA0 && b <= 0xDF)) {
      ++wantCount;
      wantLength += 2;
    } else {
      wantLength += 1;
    }
    ++i;
  }

  const size_t room = 2 * n + 1;
  std::vector<char> once(room + kGuard, kMarker);
  const int count = ToFullWidth(once.data(), src.data());
  CheckGuard(once, room);
  FUZZ_CHECK(std::memchr(once.data(), '\0', room) != nullptr, "output not terminated");
  const size_t length = std::strlen(once.data());
  FUZZ_CHECK(count == wantCount, "count %d, expected %d", count, wantCount);
  FUZZ_CHECK(length == wantLength, "length %zu, expected %zu", length, wantLength);

  const size_t room2 = 2 * length + 1;
  std::vector<char> twice(room2 + kGuard, kMarker);
  const int count2 = ToFullWidth(twice.data(), once.data());
  CheckGuard(twice, room2);
  FUZZ_CHECK(count2 == 0, "second pass converted %d", count2);
  FUZZ_CHECK(std::strcmp(twice.data(), once.data()) == 0, "second pass changed the text");
  return 0;
}
