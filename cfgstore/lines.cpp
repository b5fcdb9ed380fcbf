#include "cfgstore/lines.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Every line of a list is a Node; the list's CfgLine pointers point at its
// first member. Each line says for itself what it owns.
struct Node {
  CfgLine line;
  bool ownsText;  // text is a block of its own, freed with the line
  bool ownsNode;  // the node is a block of its own (an inserted line)
};

// A parse is one block: this header, then its nodes in file order. Their
// texts lie in the adopted buffer, which the header keeps. A list made by a
// parse has the parse's first node as its head.
struct alignas(Node) Parse {
  char* buffer;
};

Node* NodeOf(CfgLine* line) { return reinterpret_cast<Node*>(line); }

Node* NodesOf(Parse* parse) { return reinterpret_cast<Node*>(parse + 1); }

Parse* ParseOf(CfgLine* head) { return reinterpret_cast<Parse*>(NodeOf(head)) - 1; }

// Calls visit(offset of the CR) for each CR LF pair of text, in order; visit
// may change that CR.
template <typename Visit>
void ForEachBreak(const char* text, size_t length, Visit visit) {
  for (size_t from = 0; from < length;) {
    const void* found = std::memchr(text + from, '\n', length - from);
    if (!found) return;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - text);
    if (lf > 0 && text[lf - 1] == '\r') visit(lf - 1);
    from = lf + 1;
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
  Parse* parse = nullptr;
  if (count <= (SIZE_MAX - sizeof(Parse)) / sizeof(Node)) {
    parse = static_cast<Parse*>(std::malloc(sizeof(Parse) + count * sizeof(Node)));
  }
  if (!parse) {
    std::free(buffer);
    return nullptr;
  }
  parse->buffer = buffer;
  Node* nodes = NodesOf(parse);
  size_t made = 0, start = 0;
  auto add = [&](size_t end) {
    buffer[end] = '\0';  // the CR of the pair, or the spare byte after the text
    CfgLine* prev = made > 0 ? &nodes[made - 1].line : nullptr;
    nodes[made] = {{prev, nullptr, end > start ? buffer + start : nullptr}, false, false};
    if (prev) prev->next = &nodes[made].line;
    ++made;
    start = end + 2;
  };
  ForEachBreak(buffer, length, add);
  if (!endsWithBreak) add(length);
  return &nodes[0].line;
}

bool CfgMatchesAdopted(const char* buffer, const char* data, size_t size) {
  // Runs between the NULs compare whole; each NUL stands for a CR.
  while (size > 0) {
    const char* nul = static_cast<const char*>(std::memchr(buffer, '\0', size));
    size_t run = nul ? static_cast<size_t>(nul - buffer) : size;
    if (std::memcmp(buffer, data, run) != 0) return false;
    if (!nul) return true;
    if (data[run] != '\r') return false;
    buffer += run + 1;
    data += run + 1;
    size -= run + 1;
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
  Node* node = static_cast<Node*>(std::malloc(sizeof(Node)));
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!node || !copy) {
    std::free(node);
    std::free(copy);
    return nullptr;
  }
  std::memcpy(copy, text, n + 1);
  if (!after) {
    after = head;
    while (after && after->next) after = after->next;
  }
  *node = {{after, after ? after->next : nullptr, copy}, true, true};
  CfgLine* line = &node->line;
  if (after) {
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
  Node* node = NodeOf(line);
  if (node->ownsText) std::free(line->text);
  line->text = copy;
  node->ownsText = true;
  return true;
}

void CfgFreeList(CfgLine* head) {
  if (!head) return;
  Parse* parse = NodeOf(head)->ownsNode ? nullptr : ParseOf(head);
  for (CfgLine* line = head; line;) {
    CfgLine* next = line->next;
    Node* node = NodeOf(line);
    if (node->ownsText) std::free(line->text);
    if (node->ownsNode) std::free(node);
    line = next;
  }
  if (parse) {
    std::free(parse->buffer);
    std::free(parse);
  }
}
