#include "cfgstore/lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The text a line was made with lies in the line's own block, directly after
// it; a text set later is a block of its own.
char* InlineText(CfgLine* line) { return reinterpret_cast<char*>(line + 1); }

void FreeText(CfgLine* line) {
  if (line->text != InlineText(line)) std::free(line->text);
}

// A line holding a copy of length bytes of text, or null when memory runs
// out; with keepEmpty false an empty text gives a null text.
CfgLine* NewLine(const char* text, size_t length, bool keepEmpty) {
  const bool hasText = length > 0 || keepEmpty;
  if (length > SIZE_MAX - sizeof(CfgLine) - 1) return nullptr;
  CfgLine* line = static_cast<CfgLine*>(std::malloc(sizeof(CfgLine) + (hasText ? length + 1 : 0)));
  if (!line) return nullptr;
  line->prev = line->next = nullptr;
  line->text = hasText ? InlineText(line) : nullptr;
  if (hasText) {
    std::memcpy(line->text, text, length);
    line->text[length] = '\0';
  }
  return line;
}

}  // namespace

CfgLine* CfgParseLines(const char* text, size_t length) {
  CfgLine* head = nullptr;
  CfgLine* last = nullptr;
  for (size_t start = 0; start < length;) {
    // The line ends at the first LF with a CR before it, or with the text.
    size_t end = length;
    for (size_t from = start; from < length;) {
      const void* lf = std::memchr(text + from, '\n', length - from);
      if (!lf) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - text);
      if (at > start && text[at - 1] == '\r') {
        end = at - 1;
        break;
      }
      from = at + 1;
    }
    CfgLine* line = NewLine(text + start, end - start, false);
    if (!line) {
      CfgFreeList(head);
      return nullptr;
    }
    line->prev = last;
    if (last) {
      last->next = line;
    } else {
      head = line;
    }
    last = line;
    start = end + 2;
  }
  return head;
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
  CfgLine* line = NewLine(text, std::strlen(text), true);
  if (!line) return nullptr;
  if (!after) {
    after = head;
    while (after && after->next) after = after->next;
  }
  line->prev = after;
  if (after) {
    line->next = after->next;
    if (after->next) after->next->prev = line;
    after->next = line;
  }
  return line;
}

bool CfgSetLineText(CfgLine*, CfgLine* line, const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return false;
  std::memcpy(copy, text, n + 1);
  FreeText(line);
  line->text = copy;
  return true;
}

void CfgFreeList(CfgLine* head) {
  for (CfgLine* line = head; line;) {
    CfgLine* next = line->next;
    FreeText(line);
    std::free(line);
    line = next;
  }
}
