// The line list: splitting, joining (whole and in chunks of any size) and
// editing. The join is the input with each line ended by CR LF, and parsing
// the join gives the same join again. The split leaves its input as read,
// as the store reads a file once and keeps it. The list's links hold
// together, and only lines read empty have no text. A line set and a line
// inserted show in the join and change nothing else.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/lines.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

std::string Join(const CfgLine* head) {
  size_t length = 12345;
  char* joined = CfgJoinLines(head, &length);
  FUZZ_CHECK(joined != nullptr, "join failed");
  FUZZ_CHECK(joined[length] == '\0', "join not terminated");
  std::string text(joined, length);
  FreeBlock(joined);
  return text;
}

// The join again, in chunks of capacity bytes.
std::string JoinInChunks(const CfgLine* head, size_t capacity) {
  CfgJoinCursor cursor;
  CfgJoinStart(&cursor, head);
  std::string text, chunk(capacity, '\0');
  for (size_t n; (n = CfgJoinNext(&cursor, &chunk[0], capacity)) > 0;) {
    FUZZ_CHECK(n <= capacity, "chunk of %zu bytes in %zu", n, capacity);
    text.append(chunk, 0, n);
  }
  return text;
}

// anyText: also accept empty texts (NUL bytes in the input, inserted lines).
void CheckLinks(const CfgLine* head, bool anyText) {
  const CfgLine* prev = nullptr;
  for (const CfgLine* line = head; line; line = line->next) {
    FUZZ_CHECK(line->prev == prev, "broken prev link");
    FUZZ_CHECK(anyText || line->text == nullptr || line->text[0] != '\0',
               "empty text instead of null");
    prev = line;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const bool hasNul = input.find('\0') != std::string::npos;
  std::string expected = input;
  if (!expected.empty() && expected.compare(expected.size() - std::min<size_t>(2, expected.size()),
                                            2, "\r\n") != 0) {
    expected += "\r\n";
  }

  CfgLine* copied = CfgParseLines(input.data(), size);
  FUZZ_CHECK((copied == nullptr) == (size == 0), "null list for %zu bytes", size);
  CheckLinks(copied, hasNul);
  const std::string joined = Join(copied);
  CfgFreeList(copied);
  // A NUL ends its line's text by contract, so only stability is asked then.
  if (!hasNul) FUZZ_CHECK(joined == expected, "join differs from the input (%zu bytes)", size);

  CfgLine* again = CfgParseLines(joined.data(), joined.size());
  CheckLinks(again, false);
  FUZZ_CHECK(Join(again) == joined, "parse of the join is not stable");
  CfgFreeList(again);

  // The block ReadWholeFile gives, as the store splits it.
  if (size == 0) return 0;
  char* block = static_cast<char*>(std::malloc(size + 1));
  FUZZ_CHECK(block != nullptr, "no memory");
  std::memcpy(block, input.data(), size);
  CfgLine* split = CfgParseLines(block, size);
  FUZZ_CHECK(split != nullptr, "split gave null for %zu bytes", size);
  FUZZ_CHECK(std::memcmp(block, input.data(), size) == 0, "the split changed its input");
  std::free(block);
  CheckLinks(split, hasNul);
  if (!hasNul) {
    const size_t capacity = 1 + data[size - 1] % 70;
    FUZZ_CHECK(JoinInChunks(split, capacity) == expected, "join in chunks of %zu differs",
               capacity);

    // The first line replaced, a line inserted after it: the rest stays.
    const size_t firstBreak = std::min(input.find("\r\n"), input.size());
    const std::string rest = expected.substr(std::min(firstBreak + 2, expected.size()));
    FUZZ_CHECK(CfgSetLineText(split, split, "first"), "set failed");
    FUZZ_CHECK(CfgInsertLine(split, split, "") != nullptr, "insert failed");
    CheckLinks(split, true);  // an inserted empty line has an empty text
    FUZZ_CHECK(Join(split) == "first\r\n\r\n" + rest, "edited join differs");
  }
  CfgFreeList(split);
  return 0;
}
