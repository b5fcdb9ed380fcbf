#include "cfgstore/lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Every allocation of lines starts with this header: a parse puts all its
// lines in one array after it and leaves their texts in the adopted buffer;
// an inserted line stands alone, its first text right after it. A line
// then needs no field of its own saying what it owns: the head's header
// tells which lines and texts are in the parse's blocks.
struct alignas(CfgLine) Block {
  char* buffer;  // the adopted text, null for a line standing alone
  size_t length;
  size_t count;  // lines in the array
};

Block* BlockOf(CfgLine* first) { return reinterpret_cast<Block*>(first) - 1; }

// Addresses compared as integers: they may belong to different blocks.
bool Within(const void* p, const void* start, size_t bytes) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p), s = reinterpret_cast<uintptr_t>(start);
  return a >= s && a - s < bytes;
}

bool InHeadBlock(CfgLine* head, const CfgLine* line) {
  return Within(line, head, BlockOf(head)->count * sizeof(CfgLine));
}

bool StandsAlone(CfgLine* head, const CfgLine* line) {
  return !InHeadBlock(head, line) || !BlockOf(head)->buffer;
}

// Whether line's text is a block of its own, to be freed with the line.
bool OwnsText(CfgLine* head, const CfgLine* line) {
  if (!line->text) return false;
  const Block* block = BlockOf(head);
  if (block->buffer && Within(line->text, block->buffer, block->length + 1)) return false;
  return !(StandsAlone(head, line) && line->text == reinterpret_cast<const char*>(line + 1));
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHigh = 0x8080808080808080u;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

// Eight bytes, the first in the lowest bits on any machine.
uint64_t LoadLittleEndian(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// 0x80 in each byte of word that equals c, exactly (no borrow between bytes).
uint64_t BytesEqual(uint64_t word, unsigned char c) {
  uint64_t x = word ^ (kOnes * c);
  return ~(((x & kLow7) + kLow7) | x) & kHigh;
}

// Calls visit(offset of the CR) for each CR LF pair of text, in order, eight
// bytes a step: a file of short lines costs no call per line. visit may
// change bytes it has been given.
template <typename Visit>
void ForEachBreak(const char* text, size_t length, Visit visit) {
  uint64_t carry = 0;  // 0x80 when the byte before the word is a CR
  size_t i = 0;
  for (; length - i >= 8; i += 8) {
    uint64_t word = LoadLittleEndian(text + i);
    uint64_t cr = BytesEqual(word, '\r');
    uint64_t pairs = BytesEqual(word, '\n') & ((cr << 8) | carry);
    carry = cr >> 56;
    for (; pairs; pairs &= pairs - 1) visit(i + static_cast<size_t>(__builtin_ctzll(pairs)) / 8 - 1);
  }
  for (; i < length; ++i) {
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') visit(i - 1);
  }
}

}  // namespace

CfgLine* CfgAdoptLines(char* buffer, size_t length) {
  if (length == 0) {
    std::free(buffer);
    return nullptr;
  }
  size_t pairs = 0;
  ForEachBreak(buffer, length, [&pairs](size_t) { ++pairs; });
  bool endsWithBreak = length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n';
  size_t count = pairs + (endsWithBreak ? 0 : 1);
  Block* block = nullptr;
  if (count <= (SIZE_MAX - sizeof(Block)) / sizeof(CfgLine)) {
    block = static_cast<Block*>(std::malloc(sizeof(Block) + count * sizeof(CfgLine)));
  }
  if (!block) {
    std::free(buffer);
    return nullptr;
  }
  *block = {buffer, length, count};
  CfgLine* nodes = reinterpret_cast<CfgLine*>(block + 1);
  size_t made = 0, start = 0;
  auto add = [&](size_t end) {
    buffer[end] = '\0';  // the CR of the pair, or the spare byte after the text
    nodes[made] = {made > 0 ? &nodes[made - 1] : nullptr, &nodes[made] + 1,
                   end > start ? buffer + start : nullptr};
    ++made;
    start = end + 2;
  };
  ForEachBreak(buffer, length, add);
  if (!endsWithBreak) add(length);
  nodes[count - 1].next = nullptr;
  return nodes;
}

bool CfgMatchesAdopted(const char* buffer, const char* data, size_t size) {
  size_t i = 0;
  for (; size - i >= 8; i += 8) {
    uint64_t original, now;
    std::memcpy(&original, buffer + i, sizeof original);
    std::memcpy(&now, data + i, sizeof now);
    uint64_t nul = ~((((original & kLow7) + kLow7) | original) & kHigh) & kHigh;
    if ((original | (nul >> 7) * '\r') != now) return false;
  }
  for (; i < size; ++i) {
    if ((buffer[i] ? buffer[i] : '\r') != data[i]) return false;
  }
  return true;
}

CfgLine* CfgParseLines(const char* text, size_t length) {
  if (length == 0) return nullptr;
  char* buffer = length < SIZE_MAX ? static_cast<char*>(std::malloc(length + 1)) : nullptr;
  if (!buffer) return nullptr;
  std::memcpy(buffer, text, length);
  return CfgAdoptLines(buffer, length);
}

void CfgJoinStart(CfgJoinCursor* cursor, const CfgLine* head) {
  cursor->line = head;
  cursor->rest = head ? (head->text ? head->text : "") : nullptr;
  cursor->breakLeft = 2;
}

size_t CfgJoinNext(CfgJoinCursor* cursor, char* buffer, size_t capacity) {
  size_t used = 0;
  while (cursor->line && used < capacity) {
    if (cursor->rest) {
      // memchr stops at the first match, so it never reads past the NUL.
      size_t room = capacity - used;
      const char* nul = static_cast<const char*>(std::memchr(cursor->rest, '\0', room));
      size_t n = nul ? static_cast<size_t>(nul - cursor->rest) : room;
      std::memcpy(buffer + used, cursor->rest, n);
      used += n;
      cursor->rest = nul ? nullptr : cursor->rest + n;
      continue;
    }
    buffer[used++] = cursor->breakLeft == 2 ? '\r' : '\n';
    if (--cursor->breakLeft == 0) {
      const CfgLine* next = cursor->line->next;
      CfgJoinStart(cursor, next);
    }
  }
  return used;
}

char* CfgJoinLines(const CfgLine* head, size_t* lengthOut) {
  size_t total = 0;
  for (const CfgLine* line = head; line; line = line->next) {
    total += (line->text ? std::strlen(line->text) : 0) + 2;
  }
  char* block = static_cast<char*>(std::malloc(total + 1));
  if (!block) return nullptr;
  CfgJoinCursor cursor;
  CfgJoinStart(&cursor, head);
  CfgJoinNext(&cursor, block, total + 1);
  block[total] = '\0';
  if (lengthOut) *lengthOut = total;
  return block;
}

CfgLine* CfgInsertLine(CfgLine* head, CfgLine* after, const char* text) {
  size_t n = std::strlen(text);
  Block* block = static_cast<Block*>(std::malloc(sizeof(Block) + sizeof(CfgLine) + n + 1));
  if (!block) return nullptr;
  *block = {nullptr, 0, 1};
  CfgLine* line = reinterpret_cast<CfgLine*>(block + 1);
  line->text = reinterpret_cast<char*>(line + 1);
  std::memcpy(line->text, text, n + 1);
  if (!after) {
    after = head;
    while (after && after->next) after = after->next;
  }
  line->prev = after;
  line->next = after ? after->next : nullptr;
  if (after) {
    if (after->next) after->next->prev = line;
    after->next = line;
  }
  return line;
}

bool CfgSetLineText(CfgLine* head, CfgLine* line, const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return false;
  std::memcpy(copy, text, n + 1);
  if (OwnsText(head, line)) std::free(line->text);
  line->text = copy;
  return true;
}

void CfgFreeList(CfgLine* head) {
  if (!head) return;
  for (CfgLine* line = head; line;) {
    CfgLine* next = line->next;
    if (OwnsText(head, line)) std::free(line->text);
    if (!InHeadBlock(head, line)) std::free(BlockOf(line));
    line = next;
  }
  Block* block = BlockOf(head);
  std::free(block->buffer);
  std::free(block);
}
