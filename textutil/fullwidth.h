// Conversion of single-byte Shift-JIS characters to their full-width twins.
#pragma once

// Copies src to dest, replacing each printable ASCII byte (0x20-0x7E) and
// each half-width katakana byte (0xA0-0xDF) by its two-byte full-width
// character; double-byte characters and other bytes pass unchanged. dest
// needs 2 * strlen(src) + 1 bytes and must not overlap src. Returns the
// number of characters converted.
int ToFullWidth(char* dest, const char* src);
