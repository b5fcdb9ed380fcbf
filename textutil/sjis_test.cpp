#include "textutil/sjis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A heap copy of exactly strlen + 1 bytes, so ASan reports any read past the NUL.
std::unique_ptr<char[]> Exact(const char* text) {
  const size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

TEST(IsSjisLeadByte, RangeBoundaries) {
  const struct {
    unsigned char byte;
    bool lead;
  } rows[] = {{0x00, false}, {0x7F, false}, {0x80, false}, {0x81, true},  {0x9F, true}, {0xA0, false},
              {0xA1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    EXPECT_EQ(row.lead, IsSjisLeadByte(row.byte));
  }
}

TEST(SjisEqualNoCase, Table) {
  const struct {
    const char* a;
    const char* b;
    int equal;
  } rows[] = {
      {"window_mode", "WINDOW_MODE", 1},
      {"resolving_zoom_mode", "RESOLVING_ZOOM_MODE", 1},  // 'z' ends the fold
      {"WINDOW_MODE", "window_mode", 1},
      {"", "", 1},
      {"A", "AB", 0},
      {"AB", "A", 0},
      {"", "A", 0},
      {"A", "", 0},
      {"KEY1", "key2", 0},
      // Only 'a'-'z' fold: '@' and '`', '[' and '{' stay distinct.
      {"@", "`", 0},
      {"[", "{", 0},
      // The second byte of a pair is compared exactly.
      {"\x82\x61", "\x82\x61", 1},
      {"\x82\x61", "\x82\x41", 0},
      {"x\x82\x61y", "X\x82\x61Y", 1},
      // Lead bytes must match exactly.
      {"\x82\x60", "\x83\x60", 0},
      // Half-width katakana and other high bytes are single and compared exactly.
      {"\xB1\x61", "\xB1\x41", 1},
      {"\xB1", "\xB2", 0},
      // Only a decides where pairs are: b's 0x82 0x61 is read as a pair of a.
      {"\x82" "a", "\x82" "A", 0},
      // A lead byte just before the NUL is a single byte.
      {"A\x82", "A\x82", 1},
      {"a\x82", "A\x82", 1},
      {"A\x82", "A\x82\x41", 0},
      {"\x82\x41", "\x82", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " | " + row.b);
    auto a = Exact(row.a);
    auto b = Exact(row.b);
    EXPECT_EQ(row.equal, SjisEqualNoCase(a.get(), b.get()));
  }
}

TEST(SjisFindLastByte, Table) {
  const struct {
    const char* text;
    char ch;
    int offset;  // -1 for none
  } rows[] = {
      {"C:\\games\\x\\app.exe", '\\', 10},
      {"abc", 'x', -1},
      {"", 'a', -1},
      {"a.b.c", '.', 3},
      {"a", 'a', 0},
      // 0x95 0x5C is one kanji: its second byte is never a separator.
      {"C:\\\x95\x5C", '\\', 2},
      {"\x95\x5C", '\\', -1},
      {"\x95\x5C\\", '\\', 2},
      // A second byte equal to an ASCII letter is skipped too.
      {"A\x82\x41", 'A', 0},
      // A lead byte before the NUL ends the search.
      {"\\\x95", '\\', 0},
      // Half-width katakana are single bytes that can match.
      {"\xB1x\xB1", '\xB1', 2},
      {"abc", '\0', -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto text = Exact(row.text);
    const char* found = SjisFindLastByte(text.get(), row.ch);
    if (row.offset < 0) {
      EXPECT_EQ(nullptr, found);
    } else {
      EXPECT_EQ(text.get() + row.offset, found);
    }
  }
}

TEST(ExtractToken, Table) {
  const struct {
    const char* src;
    const char* delimiters;
    bool skipBlanks;
    const char* token;
    int stop;  // offset in src where copying stopped
  } rows[] = {
      {"SOUND_INFO]", "]", true, "SOUND_INFO", 10},
      {" KEY = 1", "=", true, "KEY", 5},
      {"\"A=B\"=1", "=", false, "A=B", 5},
      {"SOUND QUALITY", "=", true, "SOUNDQUALITY", 13},
      {"SOUND QUALITY", "=", false, "SOUND QUALITY", 13},
      {"a\tb", "", true, "ab", 3},
      {"a\r\nb", "", true, "ab", 4},
      {"a\rb", "", true, "a\rb", 3},
      {"a\r\nb", "", false, "a\r\nb", 4},
      {"", "=", true, "", 0},
      {"=1", "=", true, "", 0},
      {"a,b;c", ",;", false, "a", 1},
      {"ab", "", false, "ab", 2},
      // Quoted runs keep blanks, CR LF and delimiters.
      {"\" a \"b", "=", true, " a b", 6},
      {"\"a\r\n=\"", "=", true, "a\r\n=", 6},
      {"x\"\"y=", "=", true, "xy", 4},
      {"\"abc", "=", true, "abc", 4},
      {"\"", "=", true, "", 1},
      // Byte by byte: a second byte 0x5D (']') ends the token.
      {"\x81\x5D" "x]", "]", true, "\x81", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.src);
    auto src = Exact(row.src);
    char dst[64];
    std::memset(dst, '#', sizeof dst);
    const char* stop = ExtractToken(src.get(), dst, row.delimiters, row.skipBlanks);
    EXPECT_EQ(src.get() + row.stop, stop);
    EXPECT_STREQ(row.token, dst);
    EXPECT_EQ('#', dst[std::strlen(dst) + 1]);
  }
}

TEST(ParseInteger, Table) {
  const struct {
    const char* text;
    int value;
  } rows[] = {
      {"12", 12},
      {"-3", -3},
      {" 1", 1},
      {"1 ", 10},
      {"3-", -30},
      {"0x1F", 31},
      {"0x1f", 31},
      {"0x19", 25},
      {"19:", 190},  // ':' and '/' border the digits
      {"/1", 1},
      {"1,000", 10000},
      {"-", 0},
      {"0x", 0},
      {"", 0},
      {"0", 0},
      {"0X1F", 10},  // '0X' is decimal: 'X' and 'F' are places worth 0
      {"0xg", 16},   // nothing is rejected: ('g' | 0x20) - 0x57
      {"0x-1", -42 * 16 + 1},
      {"0x1/", 16 - 40},  // '/' borders the digits here too: ('/' | 0x20) - 0x57
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},
      {"4294967296", 0},
      {"-2147483648", INT_MIN},
      {"0xFFFFFFFF", -1},
      {"0x100000001", 1},
      {"1-2-3", -10203},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    int value = 12345;
    EXPECT_EQ(1, ParseInteger(row.text, &value));
    EXPECT_EQ(row.value, value);
  }
}

TEST(ParseInteger, HighBytesCountAsSigned) {
  // 0xFF as a signed byte is -1: (-1 | 0x20) - 0x57 = -88.
  int value = 0;
  ParseInteger("0x\xFF", &value);
  EXPECT_EQ(-88, value);
  // In decimal a high byte is a place worth 0.
  ParseInteger("1\xFF", &value);
  EXPECT_EQ(10, value);
}

}  // namespace
