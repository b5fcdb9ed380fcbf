// A text file held as a doubly linked list of its lines.
//
// Lines are separated by CR LF pairs; a CR or LF on its own is an ordinary
// byte of its line. A list is named by its first line (the head) and owns
// every line and text in it: each line is a block from malloc, and its text
// is null, the bytes directly after the line in that same block, or a block
// of its own from malloc. So a line made by the caller in that way may join
// a list. Free a list with CfgFreeList, and add lines with CfgInsertLine
// (the head stays the first line). Any length of line or text is handled; a
// null result means the list is empty or memory ran out.
//
// The tool itself calls CfgParseLines (once a load, on the whole file),
// CfgInsertLine, CfgSetLineText, CfgJoinStart/CfgJoinNext (to save) and
// CfgFreeList, all through the profile cache; CfgJoinLines is there for the
// library's users.
#pragma once

#include <cstddef>

struct CfgLine {
  CfgLine* prev;  // null for the first line
  CfgLine* next;  // null for the last line
  char* text;     // the line's bytes without its break, NUL-terminated; null
                  // for an empty line read from a file
};

// Splits length bytes of text into a new list, or null when length is 0. A
// text ending in CR LF gains no empty line at its end; a last line without
// CR LF is kept. The text should hold no NUL: a line's text would end there.
CfgLine* CfgParseLines(const char* text, size_t length);

// A new block holding every line's text followed by CR LF, the last line's
// included, and one NUL not counted in the length; lengthOut (may be null)
// receives the length. An empty list gives an empty text. Null only when
// memory runs out.
char* CfgJoinLines(const CfgLine* head, size_t* lengthOut);

// Walks a list's joined text piece by piece, so it can be written out
// without holding it all in memory.
struct CfgJoinCursor {
  const CfgLine* line;  // the line being copied; null at the end
  const char* rest;     // the part of its text still to copy; null once copied
  int breakLeft;        // bytes of its CR LF still to copy
};

// Points cursor at the start of the joined text of the list at head.
void CfgJoinStart(CfgJoinCursor* cursor, const CfgLine* head);

// Copies the next bytes of the joined text into buffer, filling it unless
// the text ends first; 0 at the end.
size_t CfgJoinNext(CfgJoinCursor* cursor, char* buffer, size_t capacity);

// Links a new line holding a copy of text (an empty text gives an empty
// copy, not null) directly after `after`, or after the last line of the list
// starting at head when `after` is null. With both null the line stands
// alone and becomes the head of a new list. Returns the new line, or null
// when memory runs out.
CfgLine* CfgInsertLine(CfgLine* head, CfgLine* after, const char* text);

// Gives line, in the list starting at head, a copy of text in place of its
// own. False, with the line unchanged, when memory runs out.
bool CfgSetLineText(CfgLine* head, CfgLine* line, const char* text);

// Frees every line of the list starting at head (null is ignored).
void CfgFreeList(CfgLine* head);
