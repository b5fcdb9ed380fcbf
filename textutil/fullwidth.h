// Conversion of single-byte Shift-JIS characters to their full-width twins.
#pragma once

// Copies src to dest, replacing each printable ASCII byte (0x20-0x7E) and
// each half-width katakana byte (0xA0-0xDF) by its two-byte full-width
// character ('-' becomes the low line 8151, as '_' does); double-byte
// characters and other bytes pass unchanged, and a lead byte directly before
// the NUL is copied alone. dest needs 2 * strlen(src) + 1 bytes, must not
// overlap src, and is always NUL-terminated. Returns the number of
// characters converted (not bytes).
int ToFullWidth(char* dest, const char* src);
