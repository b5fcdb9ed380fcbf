// A printf-like formatter with a dialect of its own.
//
// A conversion is '%', the letter ('l' and the letter for the long forms),
// then the options the letter accepts, in this order: a sign option ('+'
// always, '-' negative only), a width of one or two digits (a third digit is
// ordinary text; 0 means no width), and for 'f'/'F' a '.' and one or two
// fraction digits. Bytes a letter does not accept are copied as text.
// Numeric fields have a fixed width and keep their lowest digits.
// Uppercase numeric letters print full width (ToFullWidth), blanks and signs
// inside their field included.
//
//   d ld   int32, sign option, optional width (blank padded)
//   u lu   uint32, optional width
//   z      uint32, zero padded; needs a width
//   x lx   uint32, uppercase hex, exactly width digits; needs a width
//   o lo   uint32, octal, exactly width digits; needs a width
//   t      uint64, optional width
//   f      double, sign option, optional width, optional .fraction digits
//   s      text; with a width exactly that many bytes (cut or blank padded)
//   S      text converted to full width; with a width exactly 2 * width
//          bytes (cut, or padded with single-byte blanks)
//   c      int, its low byte (0 included)
//   r      moves the output past the text already in dest; takes nothing
//   %      '%'
//   D lD U lU Z X lX O lO T F   as lowercase, then full width
//
// u, z, x, o and t skip a sign option; s and S accept none. A letter that
// needs a width and has none writes nothing but still takes its argument.
// Any other byte after '%' (and any 'l' form not listed) is consumed, writes
// nothing and takes no argument. A format ending after '%' or '%l' ends the
// output there.
//
// Signs (d, f and their twins): mode none never shows one, so '%d' of -5
// writes "5"; '+' shows '-' or '+'; '-' shows '-' for negative values. In a
// field the sign replaces the blank left of the first digit and is dropped
// when there is no blank; 'd' without a width writes it before the digits
// (single-byte, even for 'D').
//
// The destination is the caller's to size, as with sprintf; arguments must
// match their conversions. 'S' converts the whole text whatever its length.
#pragma once

#include <cstdint>

void FormatText(char* dest, const char* format, ...);

// Reads a width of at most two digits at cursor (0 when none). The cursor is
// left on the last byte of the conversion read so far: the last digit, or
// the byte before its starting position when there was no digit (so that
// byte must exist).
int ReadFieldWidth(const char*& cursor);

// Renderers: each writes a NUL-terminated text into buffer. The field forms
// write exactly width (digits) characters, keeping the lowest digits; a
// width of 0 or less gives an empty text. Decimal fields are padded with
// blanks, or zeros with zeroPad, and show '0' for 0; hex (uppercase) and
// octal fields are always zero padded.
void RenderDecimalField(char* buffer, uint32_t value, int width, bool zeroPad);
void RenderDecimal(char* buffer, uint32_t value);
void RenderDecimal64Field(char* buffer, uint64_t value, int width, bool zeroPad);
void RenderDecimal64(char* buffer, uint64_t value);
void RenderHexField(char* buffer, uint32_t value, int digits);
void RenderOctalField(char* buffer, uint32_t value, int digits);

// Writes the magnitude of value as a blank-padded integer field of intWidth
// characters, '.', and fractionDigits digits of the fraction, truncated,
// never rounded: intWidth + fractionDigits + 2 bytes with the NUL. Beyond
// the ordinary range the shape stays the same:
//   - fraction digits after the ninth are written as '0';
//   - magnitudes from 2^32 up to 2^64 keep the lowest digits of their exact
//     integer part, as every field does;
//   - magnitudes of 2^64 and more, infinities and NaN fill both digit fields
//     with '*' (so no sign can show).
void RenderFixedPoint(char* buffer, double value, int intWidth, int fractionDigits);
