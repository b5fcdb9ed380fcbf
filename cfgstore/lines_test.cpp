/*
 * Checks the line list by turning texts into lists and back and comparing the results with plain
 * std::string values. Texts reads a list out while checking its back links, Join takes a joined
 * block and frees it, and ReferenceSplit and ReferenceJoin work out the expected answers for
 * generated texts. The tests go from fixed texts through edits of a list to random texts and to
 * joining in pieces. Each test frees its lists at its end, so a sanitizer run can report a block
 * that was lost or freed twice.
 */
#include "cfgstore/lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cfgstore/file_access.h"

namespace {

// A line's text as a value: "<null>" stands for a null text.
const std::string kNull = "<null>";

// The list's texts, checking the links both ways as it goes.
std::vector<std::string> Texts(const CfgLine* head) {
  std::vector<std::string> texts;
  const CfgLine* prev = nullptr;
  // prev trails line by one node, so the head is checked against null and each later line against
  // the node just left.
  for (const CfgLine* line = head; line; prev = line, line = line->next) {
    EXPECT_EQ(line->prev, prev);
    texts.push_back(line->text ? std::string(line->text) : kNull);
  }
  return texts;
}

std::string Join(const CfgLine* head) {
  // Starts at a value unlike any joined length here, so a length never set cannot pass for a real
  // one.
  size_t length = 12345;
  char* block = CfgJoinLines(head, &length);
  EXPECT_NE(block, nullptr);
  std::string text(block, length);
  EXPECT_EQ(block[length], '\0');
  FreeBlock(block);
  return text;
}

// The lines a text should parse into, found the slow way.
std::vector<std::string> ReferenceSplit(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // With no pair left, brk becomes the text's size and start goes 2 past it, which ends the
    // loop. For "A\r\n\r\nB": brk 1 gives "A" and start 3; brk 3 equals start, giving kNull and
    // start 5; then brk 6 gives "B" and start 8.
    size_t brk = text.find("\r\n", start);
    if (brk == std::string::npos) brk = text.size();
    lines.push_back(brk > start ? text.substr(start, brk - start) : kNull);
    start = brk + 2;
  }
  return lines;
}

std::string ReferenceJoin(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (line == kNull ? "" : line) + "\r\n";
  return text;
}

TEST(LinesTest, ParseAndJoinTable) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
    std::string joined;
  } rows[] = {
      {"empty text", "", {}, ""},
      {"empty line between", "A\r\n\r\nB", {"A", kNull, "B"}, "A\r\n\r\nB\r\n"},
      {"lone LF stays in the line", "A\nB", {"A\nB"}, "A\nB\r\n"},
      {"lone CR stays in the line", "A\rB\r\n", {"A\rB"}, "A\rB\r\n"},
      {"final break gives no extra line", "A\r\n", {"A"}, "A\r\n"},
      {"a lone break is one empty line", "\r\n", {kNull}, "\r\n"},
      {"CR before the pair", "A\r\r\nB", {"A\r", "B"}, "A\r\r\nB\r\n"},
      {"LF CR is no pair", "A\n\rB", {"A\n\rB"}, "A\n\rB\r\n"},
      {"trailing lone CR", "A\r", {"A\r"}, "A\r\r\n"},
      {"only breaks", "\r\n\r\n\r\n", {kNull, kNull, kNull}, "\r\n\r\n\r\n"},
      {"double-byte text", "[\x83\x5c]\r\n\x82\xa0=1", {"[\x83\x5c]", "\x82\xa0=1"},
       "[\x83\x5c]\r\n\x82\xa0=1\r\n"},
      {"lead byte last", "K=\x81", {"K=\x81"}, "K=\x81\r\n"},
      {"511 bytes", std::string(511, 'a'), {std::string(511, 'a')}, std::string(511, 'a') + "\r\n"},
      {"512 bytes then more", std::string(512, 'b') + "\r\nc", {std::string(512, 'b'), "c"},
       std::string(512, 'b') + "\r\nc\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CfgLine* head = CfgParseLines(row.text.data(), row.text.size());
    // Only the empty text may give a null list; for the other rows null would mean that memory ran
    // out.
    EXPECT_EQ(head == nullptr, row.text.empty());
    EXPECT_EQ(Texts(head), row.lines);
    EXPECT_EQ(Join(head), row.joined);
    CfgFreeList(head);
  }
}

TEST(LinesTest, ParseReadsOnlyTheGivenLength) {
  const char text[] = "A\r\nB\r\nC";
  // The first 4 bytes are "A\r\nB"; a parser that ran on to the NUL would find "C" as a third
  // line.
  CfgLine* head = CfgParseLines(text, 4);
  EXPECT_EQ(Texts(head), (std::vector<std::string>{"A", "B"}));
  CfgFreeList(head);
}

TEST(LinesTest, AMegabyteLineStaysWhole) {
  std::string big(1 << 20, 'x');
  // The two halves lie apart, so neither is a break: the search must go on past the lone LF to the
  // pair that ends the line.
  big[1000] = '\r';
  big[2000] = '\n';
  std::string text = "[S]\r\n" + big + "\r\nK=1";
  CfgLine* head = CfgParseLines(text.data(), text.size());
  EXPECT_EQ(Texts(head), (std::vector<std::string>{"[S]", big, "K=1"}));
  EXPECT_EQ(Join(head), text + "\r\n");
  CfgFreeList(head);
}

TEST(LinesTest, InsertPlacesLinesAndLinksBothWays) {
  std::string text = "[A]\r\nX=1\r\n[B]";
  CfgLine* head = CfgParseLines(text.data(), text.size());
  CfgLine* last = head->next->next;

  // This becomes the new last line, so the insert with a null `after` further down must walk the
  // list to find it and land behind it.
  CfgInsertLine(head, last, "after last");
  CfgInsertLine(head, head, "below header");
  CfgInsertLine(head, nullptr, "at the end");
  // head->next is "below header" by now, so the empty line goes between it and "X=1".
  CfgLine* empty = CfgInsertLine(head, head->next, "");
  ASSERT_NE(empty->text, nullptr);
  EXPECT_STREQ(empty->text, "");
  EXPECT_EQ(Texts(head), (std::vector<std::string>{"[A]", "below header", "", "X=1", "[B]",
                                                   "after last", "at the end"}));
  EXPECT_EQ(Join(head), "[A]\r\nbelow header\r\n\r\nX=1\r\n[B]\r\nafter last\r\nat the end\r\n");
  CfgFreeList(head);
}

TEST(LinesTest, InsertIntoNothingStartsANewList) {
  CfgLine* head = CfgInsertLine(nullptr, nullptr, "[S]");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->prev, nullptr);
  EXPECT_EQ(head->next, nullptr);
  CfgInsertLine(head, nullptr, "K=1");
  EXPECT_EQ(Join(head), "[S]\r\nK=1\r\n");
  // Texts set on such a list are owned as those of a parsed one (the
  // sanitizer reports a leak or a double free).
  ASSERT_TRUE(CfgSetLineText(head, head, "[T]"));
  ASSERT_TRUE(CfgSetLineText(head, head->next, "K=2"));
  EXPECT_EQ(Join(head), "[T]\r\nK=2\r\n");
  CfgFreeList(head);
}

TEST(LinesTest, SetLineTextReplacesParsedInsertedAndEmptyLines) {
  std::string text = "A\r\n\r\nB";
  CfgLine* head = CfgParseLines(text.data(), text.size());
  CfgInsertLine(head, nullptr, "C");
  // The lines start with their text in their own block, or null for the parsed empty one. The
  // first set replaces that, and the second must free the separate block the first one made.
  for (CfgLine* line = head; line; line = line->next) {
    ASSERT_TRUE(CfgSetLineText(head, line, "first"));
    ASSERT_TRUE(CfgSetLineText(head, line, std::string(600, 'z').c_str()));
  }
  ASSERT_TRUE(CfgSetLineText(head, head, "A"));
  EXPECT_EQ(Texts(head), (std::vector<std::string>{"A", std::string(600, 'z'), std::string(600, 'z'),
                                                   std::string(600, 'z')}));
  CfgFreeList(head);
}

TEST(LinesTest, JoinOfAnEmptyListIsEmpty) {
  EXPECT_EQ(Join(nullptr), "");
  CfgFreeList(nullptr);
}

// Generated texts: parse then join ends every line with CR LF and changes
// nothing else, and a second round changes nothing.
TEST(LinesTest, PropertyParseJoinNormalisesOnlyLineEnds) {
  // The fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  const char alphabet[] = {'\r', '\n', '\r', '\n', 'A', '[', ']', '=', ' ', '\x81', '\x5c', '\xff'};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // About one text in five may reach 2999 bytes; a long run added near the end can take a text
    // past length.
    size_t length = random() % 5 == 0 ? random() % 3000 : random() % 40;
    while (text.size() < length) {
      if (random() % 50 == 0) {
        text.append(random() % 700, 'L');  // a long run
      } else if (random() % 3 == 0) {
        text += static_cast<char>(random() % 255 + 1);  // any byte but NUL
      } else {
        text += alphabet[random() % sizeof alphabet];
      }
    }
    SCOPED_TRACE(::testing::Message() << "round " << round << " length " << text.size());
    std::vector<std::string> expected = ReferenceSplit(text);
    CfgLine* head = CfgParseLines(text.data(), text.size());
    ASSERT_EQ(Texts(head), expected);
    std::string joined = Join(head);
    ASSERT_EQ(joined, ReferenceJoin(expected));
    CfgFreeList(head);

    CfgLine* again = CfgParseLines(joined.data(), joined.size());
    // The CR LF that the join put at the end must not parse as a further line.
    ASSERT_EQ(Texts(again), expected);
    ASSERT_EQ(Join(again), joined);
    CfgFreeList(again);
  }
}

// The joined text comes out the same whatever the size of the pieces.
TEST(LinesTest, JoinInPiecesMatchesTheWholeJoin) {
  std::string text = "[S]\r\n\r\n" + std::string(100, 'x') + "\r\nA=1\nB\rC\r\n\r\nlast";
  CfgLine* head = CfgParseLines(text.data(), text.size());
  // Puts an empty text beside the parsed null one, so the cursor meets both forms of an empty
  // line.
  CfgInsertLine(head, head, "");
  std::string whole = Join(head);
  // A capacity of 1 stops between the CR and LF of each break, so the cursor must carry its place
  // across calls; 1000 takes the whole text at once.
  for (size_t capacity : {1, 2, 3, 7, 8, 64, 1000}) {
    SCOPED_TRACE(capacity);
    // The extra byte past capacity is a guard: it must still be '#' after the join.
    std::vector<char> buffer(capacity + 1, '#');
    CfgJoinCursor cursor;
    CfgJoinStart(&cursor, head);
    std::string pieces;
    for (size_t n; (n = CfgJoinNext(&cursor, buffer.data(), capacity)) > 0;) {
      ASSERT_LE(n, capacity);
      pieces.append(buffer.data(), n);
    }
    EXPECT_EQ(buffer[capacity], '#');
    EXPECT_EQ(pieces, whole);
    // A finished cursor stays finished: a further call gives 0 again.
    EXPECT_EQ(CfgJoinNext(&cursor, buffer.data(), capacity), 0u);
  }
  CfgFreeList(head);
}

}  // namespace
