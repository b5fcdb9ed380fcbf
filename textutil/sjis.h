// Shift-JIS (code page 932) string helpers.
//
// All texts are NUL-terminated byte strings. A lead byte (0x81-0x9F or
// 0xE0-0xFC) and the byte after it form one double-byte character.
#pragma once

// True for the first byte of a double-byte character.
bool IsSjisLeadByte(unsigned char byte);

// 1 when a and b are equal with ASCII letters folded to upper case; the pair
// after a lead byte of a is compared exactly. Never reads past either NUL: a
// lead byte directly before a's NUL is compared as a single byte.
int SjisEqualNoCase(const char* a, const char* b);

// The last single-byte character of text equal to ch (never the second byte
// of a double-byte character), or null.
const char* SjisFindLastByte(const char* text, char ch);

// Copies src into dst up to the first byte of delimiters or the NUL, reading
// quoted runs verbatim; with skipBlanks, drops spaces, tabs and CR LF pairs.
// dst needs room for strlen(src) + 1 bytes. Returns where copying stopped.
const char* ExtractToken(const char* src, char* dst, const char* delimiters, bool skipBlanks);

// Reads text as decimal (each byte a place, non-digits count 0, any '-'
// negates) or, after "0x", hexadecimal; 32-bit wrapping. Always returns 1.
int ParseInteger(const char* text, int* out);
