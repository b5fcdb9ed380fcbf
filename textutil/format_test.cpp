/*
 * Checks the formatter, its width reader and its renderers by comparing complete outputs, largely
 * through tables of input and expected text. Written gives a call a fresh buffer filled with a
 * marker byte and then requires the marker in every byte after the first NUL, so a stray write
 * within the buffer fails as well as wrong text. Format puts the variadic call on top of Written,
 * and CheckRows and CheckRenders run whole tables with a trace that names the failing row.
 * Full-width results are spelled out as Shift_JIS byte pairs.
 */
#include "textutil/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kMarker = '#';
// Has to exceed the longest output below, 300 full-width letters or 600 bytes, with room for
// markers behind it.
const size_t kBufferSize = 2048;

// Checks that nothing after the first NUL was touched.
void ExpectMarkersAfterNul(const std::string& buffer) {
  // If the call wrote no NUL, strlen runs to the string's own terminator and returns size(), which
  // the assertion rejects.
  const size_t length = std::strlen(buffer.c_str());
  ASSERT_LT(length, buffer.size());
  for (size_t i = length + 1; i < buffer.size(); ++i) {
    if (buffer[i] != kMarker) {
      ADD_FAILURE() << "byte " << i << " written past the NUL at " << length;
      return;
    }
  }
}

std::string Written(const std::function<void(char*)>& write) {
  std::string buffer(kBufferSize, kMarker);
  write(&buffer[0]);
  ExpectMarkersAfterNul(buffer);
  // Cuts at the first NUL, so output with a NUL inside it cannot be compared this way; the
  // Character test uses its own buffer for that.
  return buffer.substr(0, std::strlen(buffer.c_str()));
}

// The arguments enter a variadic call, where nothing converts them to the type the letter reads.
// Callers must pass a matching type themselves, such as uint64_t for 't' or double for 'f'.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  return Written([&](char* dest) { FormatText(dest, format, args...); });
}

std::string Repeat(const std::string& text, size_t count) {
  std::string result;
  for (size_t i = 0; i < count; ++i) result += text;
  return result;
}

// Full-width characters used below.
const std::string kFwBlank = "\x81\x40";
const std::string kFwPlus = "\x81\x7B";
const std::string kFwMinus = "\x81\x51";  // the low line, as '-' converts
const std::string kFwDot = "\x81\x44";
const std::string kFwStar = "\x81\x96";
// The full-width digits follow each other from 0x82 0x4F, so 5 gives 0x82 0x54. digit must be 0 to
// 9.
std::string FwDigit(int digit) { return std::string("\x82") + static_cast<char>(0x4F + digit); }

// T is the type FormatText will take from its argument list, so a table can only hold letters that
// read the same type.
template <typename T>
struct Row {
  const char* format;
  T arg;
  std::string expected;
};

template <typename T>
void CheckRows(const std::vector<Row<T>>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(row.expected, Format(row.format, row.arg));
  }
}

// "%d+4" of -1234 fills all four places, so the sign finds no blank and is dropped. "%d+12" of
// INT_MIN has ten digits and two blanks, and the sign takes the second blank. "%d123" reads width
// 12 and copies the 3 as text, while "%d00x" consumes both zeros as a width of 0.
TEST(FormatText, SignedDecimal) {
  CheckRows<int32_t>({
      {"%d", 3, "3"},
      {"%d", -5, "5"},
      {"%d", 0, "0"},
      {"%d+", 5, "+5"},
      {"%d+", -5, "-5"},
      {"%d+", 0, "+0"},
      {"%d-", 5, "5"},
      {"%d-", -5, "-5"},
      {"%d", INT_MIN, "2147483648"},
      {"%d+", INT_MIN, "-2147483648"},
      {"%d4", 42, "  42"},
      {"%d4", -42, "  42"},
      {"%d+4", 42, " +42"},
      {"%d-4", -12, " -12"},
      {"%d-4", 12, "  12"},
      {"%d+4", -1234, "1234"},
      {"%d+1", 5, "5"},
      {"%d3", 12345, "345"},
      {"%d5", 0, "    0"},
      {"%d+12", INT_MIN, " -2147483648"},
      {"%d123", 7, "           73"},
      {"%d0", 7, "7"},
      {"%d00x", 7, "7x"},
      {"%d+x", 1, "+1x"},
      {"%d+-", 1, "+1-"},
      {"%ld+", -7, "-7"},
      {"%ld3", 7, "  7"},
      {"<%d>", 1, "<1>"},
  });
}

// Without a width the sign is expected as one byte, because it goes to the output before the
// digits are converted. With a width it stands inside the field and is converted along with it.
// "%D99" yields 99 characters, 198 bytes.
TEST(FormatText, SignedDecimalFullWidth) {
  CheckRows<int32_t>({
      {"%D", 12, FwDigit(1) + FwDigit(2)},
      {"%D+", -3, "-" + FwDigit(3)},
      {"%D+", 3, "+" + FwDigit(3)},
      {"%D3", 5, kFwBlank + kFwBlank + FwDigit(5)},
      {"%D+3", -3, kFwBlank + kFwMinus + FwDigit(3)},
      {"%D+3", 3, kFwBlank + kFwPlus + FwDigit(3)},
      {"%lD-", -1, "-" + FwDigit(1)},
      {"%D99", 1, Repeat(kFwBlank, 98) + FwDigit(1)},
  });
}

// Rows with a sign option expect the sign to vanish without disturbing the width after it.
// 0xFFFFFFFF has 11 octal digits, so "%lo12" shows a single padding zero.
TEST(FormatText, UnsignedConversions) {
  CheckRows<uint32_t>({
      {"%u", 0xFFFFFFFFu, "4294967295"},
      {"%u", 0, "0"},
      {"%lu", 7, "7"},
      {"%u3", 12345, "345"},
      {"%u1", 42, "2"},
      {"%u+5", 42, "   42"},
      {"%u-", 1, "1"},
      {"%z3", 7, "007"},
      {"%z2", 123, "23"},
      {"%z3", 0, "000"},
      {"%z+3", 7, "007"},
      {"%z", 7, ""},
      {"%x4", 255, "00FF"},
      {"%x2", 0x1234, "34"},
      {"%x10", 0xFFFFFFFFu, "00FFFFFFFF"},
      {"%x8", 0xDEADBEEFu, "DEADBEEF"},
      {"%x3", 0, "000"},
      {"%lx-4", 0xAB, "00AB"},
      {"%x", 255, ""},
      {"%o3", 8, "010"},
      {"%o1", 9, "1"},
      {"%lo12", 0xFFFFFFFFu, "037777777777"},
      {"%o", 8, ""},
      {"%U", 42, FwDigit(4) + FwDigit(2)},
      {"%lU3", 5, kFwBlank + kFwBlank + FwDigit(5)},
      {"%Z3", 7, FwDigit(0) + FwDigit(0) + FwDigit(7)},
      {"%Z", 7, ""},
      {"%X2", 0xAB, "\x82\x60\x82\x61"},
      {"%lX1", 0xF, "\x82\x65"},
      {"%O3", 8, FwDigit(0) + FwDigit(1) + FwDigit(0)},
      {"%lO2", 8, FwDigit(1) + FwDigit(0)},
  });
}

// The low 32 bits of 1ULL << 32 are all zero, so keeping only that half would print "0".
// UINT64_MAX gives the longest rendering without a width, 20 digits.
TEST(FormatText, Unsigned64) {
  CheckRows<uint64_t>({
      {"%t", 0, "0"},
      {"%t", UINT64_MAX, "18446744073709551615"},
      {"%t", 1ULL << 32, "4294967296"},
      {"%t25", 5, std::string(24, ' ') + "5"},
      {"%t3", 12345, "345"},
      {"%t+2", 1, " 1"},
      {"%T", 10, FwDigit(1) + FwDigit(0)},
      {"%T2", 1, kFwBlank + FwDigit(1)},
  });
}

// Fractions are cut, not rounded: 2.3 is stored just below 2.3 and prints "2.2", and 12.0625 to
// three digits goes from 62.5 to 62, padded to "062". "%f1.053" reads 05 as five fraction digits
// and copies the 3, giving "1.50000" and "3". "%F99.99" is the widest request, 199 characters that
// double to 398 bytes.
TEST(FormatText, FixedPoint) {
  CheckRows<double>({
      {"%f3.2", 3.14159, "  3.14"},
      {"%f+3.2", -0.25, " -0.25"},
      {"%f1.0", 2.5, "2."},
      {"%f1.1", 2.3, "2.2"},
      {"%f.2", 0.5, ".50"},
      {"%f", 7.0, "."},
      {"%f1.1", -2.5, "2.5"},
      {"%f+3.1", 2.5, " +2.5"},
      {"%f-3.1", 2.5, "  2.5"},
      {"%f-3.1", -2.5, " -2.5"},
      {"%f+1.1", -2.5, "2.5"},
      {"%f+.1", -2.5, ".5"},
      {"%f+3.2", -0.0, " +0.00"},
      {"%f3.2", 0.0, "  0.00"},
      {"%f2.3", 12.0625, "12.062"},
      {"%f2.2", 123.456, "23.45"},
      {"%f5.9", 1.5, "    1.500000000"},
      {"%f12", 4294967295.0, "  4294967295."},
      {"%f3.", 1.5, "  1."},
      {"%f3.x", 1.5, "  1.x"},
      {"%f1.053", 1.5, "1.500003"},
      {"%F1.1", 2.5, FwDigit(2) + kFwDot + FwDigit(5)},
      {"%F+3.1", -2.5, kFwBlank + kFwMinus + FwDigit(2) + kFwDot + FwDigit(5)},
      {"%F99.99", 1.0, Repeat(kFwBlank, 98) + FwDigit(1) + kFwDot + Repeat(FwDigit(0), 99)},
  });
}

// 18446744073709549568 is 2^64 - 2048, the largest double below 2^64, and still prints exactly;
// 2^64 itself is the first value to give stars. A sign option changes nothing there, since a field
// of stars has no blank. 2^40 is 1099511627776, of which width 3 keeps "776".
TEST(FormatText, FixedPointBeyondLimits) {
  CheckRows<double>({
      {"%f1.12", 1.5, "1.500000000000"},
      {"%f1.10", 0.123456789987, "0.1234567890"},
      {"%f10.1", 4294967296.5, "4294967296.5"},
      {"%f3.0", 1099511627776.0, "776."},
      {"%f20", 18446744073709549568.0, "18446744073709549568."},
      {"%f3.2", 18446744073709551616.0, "***.**"},
      {"%f3.2", 1e300, "***.**"},
      {"%f+3.2", -INFINITY, "***.**"},
      {"%f2.1", INFINITY, "**.*"},
      {"%f+2.1", NAN, "**.*"},
      {"%f.2", INFINITY, ".**"},
      {"%f", NAN, "."},
      {"%F2.1", INFINITY, kFwStar + kFwStar + kFwDot + kFwStar},
  });
}

// 's' counts bytes, so width 3 cuts the second double-byte character after its lead byte. "%S2"
// allows 4 bytes: 'a' takes two, the tab stays one, and only the lead byte of 'b' fits. The
// literal "\x82\xA0" "1" is split because the 1 would otherwise be read as part of the hex escape.
TEST(FormatText, Text) {
  CheckRows<const char*>({
      {"%s", "ABC", "ABC"},
      {"%s", "", ""},
      {"%s3", "ABCDE", "ABC"},
      {"%s5", "AB", "AB   "},
      {"%s2", "", "  "},
      {"%s0", "AB", "AB"},
      {"%s+", "AB", "AB+"},
      {"%s123", "A", "A" + std::string(11, ' ') + "3"},
      {"%s3", "\x82\xA0\x82\xA2", "\x82\xA0\x82"},
      {"%S", "AB", "\x82\x60\x82\x61"},
      {"%S", "", ""},
      {"%S3", "AB", "\x82\x60\x82\x61  "},
      {"%S1", "", "  "},
      {"%S1", "AB", "\x82\x60"},
      {"%S2", "", "    "},
      {"%S+", "A", "\x82\x60+"},
      {"%S", "\x82\xA0" "1", "\x82\xA0\x82\x50"},
      {"%S2", "a\tb", "\x82\x81\t\x82"},
  });
}

TEST(FormatText, FullWidthTextOfAnyLength) {
  const std::string longAscii(300, 'A');
  // The 300 bytes are converted in pieces of 126, 126 and 48, so joins between pieces are covered.
  EXPECT_EQ(Repeat("\x82\x60", 300), Format("%S", longAscii.c_str()));
  // The limit is 198 bytes and the first piece alone converts to 252, so the cut falls inside the
  // first piece.
  EXPECT_EQ(Repeat("\x82\x60", 99), Format("%S99", longAscii.c_str()));
  // An odd start shifts the pairs across every internal piece boundary.
  const std::string kana = "A" + Repeat("\x82\xA0", 200) + "\x82";
  // The final 0x82 is a lead byte with nothing after it and must come through as it is.
  EXPECT_EQ("\x82\x60" + Repeat("\x82\xA0", 200) + "\x82", Format("%S", kana.c_str()));
  // Here the first piece yields 128 bytes, the 'A' and 63 pairs, so the limit of 198 is reached 35
  // pairs into the second.
  EXPECT_EQ("\x82\x60" + Repeat("\x82\xA0", 98), Format("%S99", kana.c_str()));
  // The width counts bytes, so it may cut a pair after its lead byte.
  EXPECT_EQ("\t\x82\xA0\x82", Format("%S2", "\t\x82\xA0\x82\xA0"));
}

// Only the low byte is written: 0x141 gives 0x41, 'A', and -1 gives 0xFF. 'c' reads no options, so
// the 5 in "%c5" is plain text.
TEST(FormatText, Character) {
  CheckRows<int>({
      {"%c", 65, "A"},
      {"%c", 0x141, "A"},
      {"%c", -1, "\xFF"},
      {"%c5", 'x', "x5"},
      {"%c+", 'x', "x+"},
  });
  // A zero character is output, not an end: X must follow it, then the closing NUL, with the next
  // byte untouched. The explicit length 3 keeps the NULs in the expected string.
  std::string buffer(8, kMarker);
  FormatText(&buffer[0], "%cX", 0);
  EXPECT_EQ(std::string("\0X\0", 3), buffer.substr(0, 3));
  EXPECT_EQ(kMarker, buffer[3]);
}

// No argument is passed here, so a row that took one would read a value that does not exist. In
// "%5d" the 5 is taken as an unknown letter and the d is left as text.
TEST(FormatText, NoArgumentConversions) {
  const struct {
    const char* format;
    const char* expected;
  } rows[] = {
      {"", ""},
      {"plain", "plain"},
      {"%%", "%"},
      {"100%%+", "100%+"},
      {"%q", ""},
      {"a%qb", "ab"},
      {"%C%R%L", ""},
      {"%lf", ""},
      {"%lq!", "!"},
      {"%lz%lt%ls%lc", ""},
      {"%5d", "d"},
      {"abc%", "abc"},
      {"abc%l", "abc"},
      {"%", ""},
      {"\x82\xA0%%\x82\x60", "\x82\xA0%\x82\x60"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(row.expected, Format(row.format));
  }
}

TEST(FormatText, ArgumentsTakenInOrder) {
  // 'z' has no width and writes nothing, yet it must take the 7 or 'd' would print it in place of
  // the 8.
  EXPECT_EQ("8", Format("%z%d", 7u, 8));
  EXPECT_EQ("3", Format("%x%o%Z%d", 1u, 2u, 3u, 3));
  // The opposite case: unknown letters and unlisted long forms take nothing, so the 9 is still
  // there for the final 'd'.
  EXPECT_EQ("%9", Format("%lf%q%5%lz%%%d", 9));
  // Mixes argument types and sizes, so a conversion that read the wrong one would upset those
  // after it. The '6' is promoted to int on the way, as 'c' expects.
  EXPECT_EQ("1|2|3| 4.5|five|6", Format("%d|%u|%t|%f2.1|%s|%c", -1, 2u, uint64_t{3}, 4.5, "five", '6'));
}

// In "XY%rZ" on "abcdef", XY replaces ab, %r skips the remaining cdef and Z lands on the old NUL.
// A second %r is already at the NUL and moves nothing.
TEST(FormatText, AppendMovesPastExistingText) {
  const struct {
    const char* existing;
    const char* format;
    const char* expected;
  } rows[] = {
      {"abc", "%rX", "abcX"},
      {"", "%r", ""},
      {"abc", "%r", "abc"},
      {"abcdef", "XY%rZ", "XYcdefZ"},
      {"abc", "%r%r%d", "abc5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    // The old text is placed after the markers are filled in. Each format here ends at or past the
    // old NUL; one that stopped earlier would leave old bytes behind its own NUL and fail the
    // marker check. The 5 is read only by the row with 'd'.
    const std::string result = Written([&](char* dest) {
      std::strcpy(dest, row.existing);
      FormatText(dest, row.format, 5);
    });
    EXPECT_EQ(row.expected, result);
  }
}

TEST(ReadFieldWidth, CursorRule) {
  const struct {
    const char* format;
    // At least 1 in each row, because without a digit the cursor moves back one byte and must stay
    // inside the string. The characters in "d/:" are the ASCII neighbours of '0' and '9'.
    int start;
    int width;
    int cursor;  // where the cursor is left
  } rows[] = {
      {"d12x", 1, 12, 2}, {"d1x", 1, 1, 1},  {"dx", 1, 0, 0},   {"d", 1, 0, 0},
      {"d123", 1, 12, 2}, {"d00", 1, 0, 2},  {"d0x", 1, 0, 1},  {"d+7", 2, 7, 2},
      {"f3.25", 3, 25, 4}, {"f.", 2, 0, 1},  {"d99", 1, 99, 2}, {"d/:", 1, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.format);
    const char* cursor = row.format + row.start;
    EXPECT_EQ(row.width, ReadFieldWidth(cursor));
    // Compares the two pointers as positions, not the text they point to.
    EXPECT_EQ(row.format + row.cursor, cursor);
  }
}

// Wrapping the call in a function lets renderers with different parameters share one table and the
// buffer check in Written.
struct RenderRow {
  const char* name;
  std::function<void(char*)> render;
  std::string expected;
};

void CheckRenders(const std::vector<RenderRow>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Written(row.render));
  }
}

// 1000 in width 3 gives "000" even with blank padding: value is still above 0 at each place, so
// these are digits. In 1005 the inner zeros must likewise not turn into blanks.
TEST(Renderers, DecimalField) {
  CheckRenders({
      {"blank pad", [](char* b) { RenderDecimalField(b, 42, 4, false); }, "  42"},
      {"zero pad", [](char* b) { RenderDecimalField(b, 42, 4, true); }, "0042"},
      {"zero blank", [](char* b) { RenderDecimalField(b, 0, 3, false); }, "  0"},
      {"zero zeros", [](char* b) { RenderDecimalField(b, 0, 3, true); }, "000"},
      {"cut", [](char* b) { RenderDecimalField(b, 12345, 3, false); }, "345"},
      {"cut to zeros", [](char* b) { RenderDecimalField(b, 1000, 3, false); }, "000"},
      {"inner zeros", [](char* b) { RenderDecimalField(b, 1005, 6, false); }, "  1005"},
      {"max", [](char* b) { RenderDecimalField(b, 0xFFFFFFFFu, 12, false); }, "  4294967295"},
      {"width 0", [](char* b) { RenderDecimalField(b, 5, 0, false); }, ""},
      {"negative width", [](char* b) { RenderDecimalField(b, 5, -1, false); }, ""},
  });
}

// 10 and 1000000000 end in zeros, which are the first digits produced and must come last in the
// text.
TEST(Renderers, Decimal) {
  CheckRenders({
      {"0", [](char* b) { RenderDecimal(b, 0); }, "0"},
      {"7", [](char* b) { RenderDecimal(b, 7); }, "7"},
      {"10", [](char* b) { RenderDecimal(b, 10); }, "10"},
      {"1e9", [](char* b) { RenderDecimal(b, 1000000000u); }, "1000000000"},
      {"max", [](char* b) { RenderDecimal(b, 0xFFFFFFFFu); }, "4294967295"},
  });
}

// 10000000000000000000 lies above the largest signed 64-bit value, so it prints correctly only if
// the arithmetic stays unsigned.
TEST(Renderers, Decimal64) {
  CheckRenders({
      {"field max", [](char* b) { RenderDecimal64Field(b, UINT64_MAX, 22, false); }, "  18446744073709551615"},
      {"field cut", [](char* b) { RenderDecimal64Field(b, UINT64_MAX, 3, false); }, "615"},
      {"field zero pad", [](char* b) { RenderDecimal64Field(b, 5, 3, true); }, "005"},
      {"field zero", [](char* b) { RenderDecimal64Field(b, 0, 2, false); }, " 0"},
      {"field width 0", [](char* b) { RenderDecimal64Field(b, 5, 0, false); }, ""},
      {"0", [](char* b) { RenderDecimal64(b, 0); }, "0"},
      {"1e19", [](char* b) { RenderDecimal64(b, 10000000000000000000ULL); }, "10000000000000000000"},
      {"max", [](char* b) { RenderDecimal64(b, UINT64_MAX); }, "18446744073709551615"},
  });
}

// 511 is 777 in octal, so two digits keep "77". The largest uint32_t needs 11 octal digits, which
// fill that field exactly.
TEST(Renderers, HexAndOctalFields) {
  CheckRenders({
      {"hex", [](char* b) { RenderHexField(b, 255, 4); }, "00FF"},
      {"hex cut", [](char* b) { RenderHexField(b, 0x1234, 2); }, "34"},
      {"hex zero", [](char* b) { RenderHexField(b, 0, 3); }, "000"},
      {"hex wide", [](char* b) { RenderHexField(b, 0xFFFFFFFFu, 10); }, "00FFFFFFFF"},
      {"hex letters", [](char* b) { RenderHexField(b, 0xABCDEF, 6); }, "ABCDEF"},
      {"hex 0 digits", [](char* b) { RenderHexField(b, 1, 0); }, ""},
      {"octal", [](char* b) { RenderOctalField(b, 8, 3); }, "010"},
      {"octal zero", [](char* b) { RenderOctalField(b, 0, 2); }, "00"},
      {"octal cut", [](char* b) { RenderOctalField(b, 511, 2); }, "77"},
      {"octal max", [](char* b) { RenderOctalField(b, 0xFFFFFFFFu, 11); }, "37777777777"},
      {"octal 0 digits", [](char* b) { RenderOctalField(b, 1, 0); }, ""},
  });
}

// Calls the renderer directly, which reaches counts a format cannot express: -2 and -1 are both
// taken as 0 and leave only the '.'. No sign is expected for -3.14159, since placing it is up to
// the caller. The widest row makes 199 characters, 200 bytes with the NUL.
TEST(Renderers, FixedPoint) {
  CheckRenders({
      {"ordinary", [](char* b) { RenderFixedPoint(b, 3.14159, 3, 2); }, "  3.14"},
      {"magnitude", [](char* b) { RenderFixedPoint(b, -3.14159, 3, 2); }, "  3.14"},
      {"no fraction", [](char* b) { RenderFixedPoint(b, 2.5, 1, 0); }, "2."},
      {"no integer", [](char* b) { RenderFixedPoint(b, 0.5, 0, 2); }, ".50"},
      {"dot only", [](char* b) { RenderFixedPoint(b, 7.0, 0, 0); }, "."},
      {"negative counts", [](char* b) { RenderFixedPoint(b, 7.0, -2, -1); }, "."},
      {"truncated", [](char* b) { RenderFixedPoint(b, 0.999, 1, 2); }, "0.99"},
      {"cut", [](char* b) { RenderFixedPoint(b, 123.5, 2, 1); }, "23.5"},
      {"zero", [](char* b) { RenderFixedPoint(b, 0.0, 1, 1); }, "0.0"},
      {"eight fraction digits", [](char* b) { RenderFixedPoint(b, 0.123456789, 1, 8); }, "0.12345678"},
      {"ten fraction digits", [](char* b) { RenderFixedPoint(b, 0.5, 1, 10); }, "0.5000000000"},
      {"2^40", [](char* b) { RenderFixedPoint(b, 1099511627776.0, 3, 0); }, "776."},
      {"2^64", [](char* b) { RenderFixedPoint(b, 18446744073709551616.0, 2, 0); }, "**."},
      {"NaN", [](char* b) { RenderFixedPoint(b, NAN, 1, 1); }, "*.*"},
      {"-inf", [](char* b) { RenderFixedPoint(b, -INFINITY, 1, 2); }, "*.**"},
      {"widest", [](char* b) { RenderFixedPoint(b, 1.0, 99, 99); },
       std::string(98, ' ') + "1." + std::string(99, '0')},
  });
}

}  // namespace
