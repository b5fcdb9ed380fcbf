// A printf-like formatter with a dialect of its own.
//
// A conversion is '%', the letter ('l' and the letter for the long forms),
// then the options the letter accepts, in this order: a sign option ('+'
// always, '-' negative only), a width of one or two digits, and for 'f'/'F'
// a '.' and one or two fraction digits. Numeric fields have a fixed width
// and keep their lowest digits. Uppercase numeric letters print full-width.
//
//   d ld   int32, sign option, optional width (blank padded)
//   u lu   uint32, optional width
//   z      uint32, zero padded; needs a width
//   x lx   uint32, uppercase hex, exactly width digits; needs a width
//   o lo   uint32, octal, exactly width digits; needs a width
//   t      uint64, optional width
//   f      double, sign option, optional width, optional .fraction digits
//   s      text; with a width exactly that many bytes
//   S      text converted to full width; with a width exactly 2 * width bytes
//   c      int, its low byte
//   r      moves the output past the text already in dest
//   %      '%'
//
// The destination is the caller's to size, as with sprintf. 'S' converts the
// whole text whatever its length.
#pragma once

#include <cstdint>

void FormatText(char* dest, const char* format, ...);

// Reads a width of at most two digits at cursor (0 when none). The cursor is
// left on the last byte of the conversion read so far: the last digit, or
// the byte before its starting position when there was no digit.
int ReadFieldWidth(const char*& cursor);

// Renderers: each writes a NUL-terminated text into buffer. The field forms
// write exactly width (digits) characters, keeping the lowest digits.
void RenderDecimalField(char* buffer, uint32_t value, int width, bool zeroPad);
void RenderDecimal(char* buffer, uint32_t value);
void RenderDecimal64Field(char* buffer, uint64_t value, int width, bool zeroPad);
void RenderDecimal64(char* buffer, uint64_t value);
void RenderHexField(char* buffer, uint32_t value, int digits);
void RenderOctalField(char* buffer, uint32_t value, int digits);
void RenderFixedPoint(char* buffer, double value, int intWidth, int fractionDigits);
