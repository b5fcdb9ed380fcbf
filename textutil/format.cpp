/*
 * Turns a format string and its variadic arguments into bytes at the caller's buffer, one
 * conversion at a time. FormatText walks the format and passes each conversion letter to Convert,
 * which handles it in place or picks a helper. The numeric helpers read options, take the
 * argument, render it into a local work area and emit it narrow or full width. All of them advance
 * the same three positions: output pointer, format cursor and argument list. The cursor has to end
 * on the last byte consumed, because the loop in FormatText then steps once more.
 */
#include "textutil/format.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>

#include "textutil/fullwidth.h"
#include "textutil/sjis.h"

namespace {

const char kDigits[] = "0123456789ABCDEF";

// Large enough for the widest rendering the format can ask for:
// 'f' with 99 integer and 99 fraction digits, plus '.' and NUL.
const int kWorkSize = 256;
// Its full-width copy doubles every character.
const int kWideSize = 2 * kWorkSize;

enum class SignMode { None, Always, NegativeOnly };

// Fills the field from the right, so digits that do not fit are lost on the left: 12345 in width 3
// writes 5, 4, 3 and gives "345". The last place takes a digit even when value is 0, so 0 still
// shows. buffer needs width + 1 bytes.
void RenderField(char* buffer, uint64_t value, int width, unsigned base, char pad) {
  if (width < 0) width = 0;
  buffer[width] = '\0';
  for (int i = width - 1; i >= 0; --i) {
    if (value > 0 || i == width - 1) {
      buffer[i] = kDigits[value % base];
      value /= base;
    } else {
      buffer[i] = pad;
    }
  }
}

void RenderPlain(char* buffer, uint64_t value) {
  // The largest uint64_t, 18446744073709551615, has 20 digits. They are produced lowest first, so
  // the second loop copies them back in reverse.
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = kDigits[value % 10];
    value /= 10;
  } while (value > 0);
  while (count > 0) *buffer++ = reversed[--count];
  *buffer = '\0';
}

void Append(char*& out, const char* text) {
  while (*text) *out++ = *text++;
}

void Emit(char*& out, const char* rendering, bool fullWidth) {
  if (!fullWidth) {
    Append(out, rendering);
    return;
  }
  char wide[kWideSize];
  ToFullWidth(wide, rendering);
  Append(out, wide);
}

// Converts text piece by piece, never splitting a double-byte character, so
// a text of any length converts whole through fixed areas and the result is
// the same as one conversion of all of it. Stops after limit bytes.
size_t AppendFullWidthText(char*& out, const char* text, size_t limit) {
  char piece[kWorkSize / 2];
  char wide[kWorkSize];
  size_t written = 0;
  while (*text && written < limit) {
    size_t n = 0;
    // The loop body can start with n at 125 and add a pair, which makes 127 bytes and leaves the
    // last place of piece for the NUL. Doubled, that is 254 bytes and a NUL, which fit in wide.
    while (text[n] && n < sizeof piece - 2) {
      // A lead byte right before the NUL counts as a single byte; taking it as a pair would step
      // over the end of text.
      const bool pair = IsSjisLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1];
      piece[n] = text[n];
      if (pair) piece[n + 1] = text[n + 1];
      n += pair ? 2 : 1;
    }
    piece[n] = '\0';
    text += n;
    ToFullWidth(wide, piece);
    for (const char* w = wide; *w && written < limit; ++w, ++written) *out++ = *w;
  }
  return written;
}

char SignCharacter(SignMode mode, bool negative) {
  if (mode == SignMode::Always) return negative ? '-' : '+';
  if (mode == SignMode::NegativeOnly && negative) return '-';
  return '\0';
}

void PlaceSign(char* field, char sign) {
  // A field without a leading blank has no room for the sign. Otherwise the scan ends at a digit
  // with i at least 1: "  42" and '-' give " -42".
  if (sign == '\0' || field[0] != ' ') return;
  int i = 0;
  while (field[i] == ' ') ++i;
  field[i - 1] = sign;
}

// The option readers take the cursor on the last byte consumed so far and
// leave it on the last byte they consume.
SignMode ReadSignOption(const char*& cursor) {
  if (cursor[1] == '+') {
    ++cursor;
    return SignMode::Always;
  }
  if (cursor[1] == '-') {
    ++cursor;
    return SignMode::NegativeOnly;
  }
  return SignMode::None;
}

int ReadWidthOption(const char*& cursor) {
  // Steps onto the byte after the letter or sign. If that is no digit, ReadFieldWidth steps back
  // again, so the cursor has not moved in the end.
  ++cursor;
  return ReadFieldWidth(cursor);
}

bool IsUpper(char letter) { return letter >= 'A' && letter <= 'Z'; }

void FormatSigned(char*& out, const char*& cursor, bool fullWidth, va_list* args) {
  const SignMode mode = ReadSignOption(cursor);
  const int width = ReadWidthOption(cursor);
  const int32_t value = va_arg(*args, int32_t);
  const bool negative = value < 0;
  // Negating as unsigned keeps the lowest int32_t defined: 0 - 0x80000000 wraps to 2147483648,
  // which int32_t cannot hold.
  const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const char sign = SignCharacter(mode, negative);
  char work[kWorkSize];
  if (width > 0) {
    RenderDecimalField(work, magnitude, width, false);
    PlaceSign(work, sign);
  } else {
    if (sign) *out++ = sign;
    RenderDecimal(work, magnitude);
  }
  Emit(out, work, fullWidth);
}

void FormatUnsigned(char*& out, const char*& cursor, char letter, va_list* args) {
  // The result is dropped, but the sign must be consumed: left in place, it would be copied as
  // text and hide the width behind it.
  ReadSignOption(cursor);
  const int width = ReadWidthOption(cursor);
  const char lower = static_cast<char>(letter | 0x20);
  char work[kWorkSize];
  if (lower == 't') {
    const uint64_t value = va_arg(*args, uint64_t);
    if (width > 0) {
      RenderDecimal64Field(work, value, width, false);
    } else {
      RenderDecimal64(work, value);
    }
  } else {
    // Taken before the width is tested, so a conversion that writes nothing still leaves args at
    // the next one's argument.
    const uint32_t value = va_arg(*args, uint32_t);
    if (lower == 'u') {
      if (width > 0) {
        RenderDecimalField(work, value, width, false);
      } else {
        RenderDecimal(work, value);
      }
    } else if (width == 0) {
      return;
    } else if (lower == 'z') {
      RenderDecimalField(work, value, width, true);
    } else if (lower == 'x') {
      RenderHexField(work, value, width);
    } else {
      RenderOctalField(work, value, width);
    }
  }
  Emit(out, work, IsUpper(letter));
}

void FormatFixed(char*& out, const char*& cursor, bool fullWidth, va_list* args) {
  const SignMode mode = ReadSignOption(cursor);
  const int width = ReadWidthOption(cursor);
  int fraction = 0;
  if (cursor[1] == '.') {
    // Lands after the '.'. With no digit there, ReadFieldWidth steps back onto the '.', which
    // therefore stays consumed.
    cursor += 2;
    fraction = ReadFieldWidth(cursor);
  }
  const double value = va_arg(*args, double);
  char work[kWorkSize];
  RenderFixedPoint(work, value, width, fraction);
  // The work area holds only the magnitude, so the sign comes from value itself. Negative zero is
  // not below 0.0 and counts as positive.
  PlaceSign(work, SignCharacter(mode, value < 0.0));
  Emit(out, work, fullWidth);
}

void FormatString(char*& out, const char*& cursor, bool fullWidth, va_list* args) {
  const int width = ReadWidthOption(cursor);
  const char* text = va_arg(*args, const char*);
  if (fullWidth) {
    // Counted in bytes, two per character: "%S3" allows 6, "AB" uses 4, and the loop below adds 2
    // blanks.
    const size_t limit = width > 0 ? 2 * static_cast<size_t>(width) : static_cast<size_t>(-1);
    size_t written = AppendFullWidthText(out, text, limit);
    for (; width > 0 && written < limit; ++written) *out++ = ' ';
    return;
  }
  if (width == 0) {
    Append(out, text);
    return;
  }
  int i = 0;
  for (; i < width && text[i]; ++i) *out++ = text[i];
  for (; i < width; ++i) *out++ = ' ';
}

// cursor stands on the letter; it is left on the last byte consumed.
void Convert(char*& out, const char*& cursor, char letter, va_list* args) {
  switch (letter) {
    case 'd':
    case 'D':
      FormatSigned(out, cursor, letter == 'D', args);
      break;
    case 'u':
    case 'U':
    case 'z':
    case 'Z':
    case 'x':
    case 'X':
    case 'o':
    case 'O':
    case 't':
    case 'T':
      FormatUnsigned(out, cursor, letter, args);
      break;
    case 'f':
    case 'F':
      FormatFixed(out, cursor, letter == 'F', args);
      break;
    case 's':
    case 'S':
      FormatString(out, cursor, letter == 'S', args);
      break;
    case 'c':
      *out++ = static_cast<char>(va_arg(*args, int));
      break;
    // Scans the old contents of the destination, so a NUL must stand at or after out. FormatText
    // writes its own NUL only at the end, so output before %r overwrites old text without ending
    // it.
    case 'r':
      while (*out) ++out;
      break;
    case '%':
      *out++ = '%';
      break;
    default:
      break;
  }
}

bool IsLongLetter(char letter) {
  switch (letter) {
    case 'd':
    case 'D':
    case 'o':
    case 'O':
    case 'u':
    case 'U':
    case 'x':
    case 'X':
      return true;
    default:
      return false;
  }
}

}  // namespace

void FormatText(char* dest, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* out = dest;
  for (const char* cursor = format; *cursor; ++cursor) {
    // Testing single bytes cannot split a Shift_JIS character: its second byte is 0x40 or higher,
    // and '%' is 0x25.
    if (*cursor != '%') {
      *out++ = *cursor;
      continue;
    }
    ++cursor;
    if (*cursor == '\0') break;
    if (*cursor == 'l') {
      ++cursor;
      if (*cursor == '\0') break;
      if (!IsLongLetter(*cursor)) continue;
    }
    // args goes by address so that each va_arg in a helper advances this list for the next
    // conversion.
    Convert(out, cursor, *cursor, &args);
  }
  *out = '\0';
  va_end(args);
}

int ReadFieldWidth(const char*& cursor) {
  auto isDigit = [](char byte) { return byte >= '0' && byte <= '9'; };
  if (!isDigit(cursor[0])) {
    --cursor;
    return 0;
  }
  int width = cursor[0] - '0';
  if (isDigit(cursor[1])) {
    ++cursor;
    width = width * 10 + (cursor[0] - '0');
  }
  return width;
}

void RenderDecimalField(char* buffer, uint32_t value, int width, bool zeroPad) {
  RenderField(buffer, value, width, 10, zeroPad ? '0' : ' ');
}

void RenderDecimal(char* buffer, uint32_t value) { RenderPlain(buffer, value); }

void RenderDecimal64Field(char* buffer, uint64_t value, int width, bool zeroPad) {
  RenderField(buffer, value, width, 10, zeroPad ? '0' : ' ');
}

void RenderDecimal64(char* buffer, uint64_t value) { RenderPlain(buffer, value); }

void RenderHexField(char* buffer, uint32_t value, int digits) { RenderField(buffer, value, digits, 16, '0'); }

void RenderOctalField(char* buffer, uint32_t value, int digits) { RenderField(buffer, value, digits, 8, '0'); }

void RenderFixedPoint(char* buffer, double value, int intWidth, int fractionDigits) {
  if (intWidth < 0) intWidth = 0;
  if (fractionDigits < 0) fractionDigits = 0;
  const double magnitude = value < 0.0 ? -value : value;
  char* p = buffer;

  // Written as a comparison that NaN fails.
  if (!(magnitude < 18446744073709551616.0)) {
    for (int i = 0; i < intWidth; ++i) *p++ = '*';
    *p++ = '.';
    for (int i = 0; i < fractionDigits; ++i) *p++ = '*';
    *p = '\0';
    return;
  }

  const double whole = std::trunc(magnitude);
  // The cast is defined because magnitudes of 2^64 and more have already returned. The NUL written
  // at p[intWidth] is then replaced by the '.'.
  RenderField(p, static_cast<uint64_t>(whole), intWidth, 10, ' ');
  p += intWidth;
  *p++ = '.';

  // Digits past the ninth are beyond the formatter's precision: they print as '0'.
  const int exact = fractionDigits < 9 ? fractionDigits : 9;
  uint64_t scale = 1;
  for (int i = 0; i < exact; ++i) scale *= 10;
  // The cast truncates: 2.3 is stored slightly below 2.3, so with scale 10 the product is just
  // under 3 and the digit is 2. The modulo keeps the result within exact digits.
  const uint64_t fraction = static_cast<uint64_t>((magnitude - whole) * static_cast<double>(scale)) % scale;
  RenderField(p, fraction, exact, 10, '0');
  p += exact;
  for (int i = exact; i < fractionDigits; ++i) *p++ = '0';
  *p = '\0';
}
