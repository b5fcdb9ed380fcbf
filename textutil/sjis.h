// Shift-JIS (code page 932) string helpers.
//
// All texts are NUL-terminated byte strings. A lead byte (0x81-0x9F or
// 0xE0-0xFC) and the byte after it form one double-byte character.
#pragma once

// True for the first byte of a double-byte character.
bool IsSjisLeadByte(unsigned char byte);

// 1 when a and b are equal with ASCII letters ('a'-'z' only) folded to upper
// case, else 0. Only a decides where double-byte characters are: after a lead
// byte of a, b must hold the same two bytes, compared exactly. Never reads
// past either NUL: a lead byte directly before a's NUL is compared as a
// single byte, so two texts cut the same way are equal.
int SjisEqualNoCase(const char* a, const char* b);

// The last single-byte character of text equal to ch (never the second byte
// of a double-byte character), or null; null for ch == '\0'. A lead byte
// directly before the NUL ends the search.
const char* SjisFindLastByte(const char* text, char ch);

// Copies src into dst up to the first byte of delimiters or the NUL, byte by
// byte (a second byte equal to a delimiter ends the token). A double-quoted
// run is copied verbatim without its quotes; an unclosed one runs to the
// NUL. With skipBlanks, spaces, tabs and CR LF pairs outside quotes are
// dropped wherever they stand (a lone CR is kept). dst needs room for
// strlen(src) + 1 bytes and receives a NUL. Returns where copying stopped:
// at the delimiter or the NUL.
const char* ExtractToken(const char* src, char* dst, const char* delimiters, bool skipBlanks);

// Reads text as decimal (each byte a place, non-digits count 0, any '-'
// negates: "1 " is 10, "3-" is -30) or, after a lowercase "0x", hexadecimal
// (any byte but '0'-'9' is worth (byte | 0x20) - 0x57 as a signed byte, so
// nothing is rejected); 32-bit wrapping. Sets *out to 0 first, then to the
// value. Always returns 1.
int ParseInteger(const char* text, int* out);
