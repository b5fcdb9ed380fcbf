#include "cfgstore/profile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cfgstore/file_access.h"
#include "cfgstore/lines.h"
#include "textutil/sjis.h"

namespace {

// One applied write, kept to be replayed onto a file that changed on disk.
// The three strings live in the same block, after the record.
struct WriteRecord {
  WriteRecord* next;
  const char* section;
  const char* key;
  const char* value;
};

enum class Identity { kUnknown, kMissing, kBytes };

struct HeaderEntry {
  CfgLine* line;
  uint32_t nameHash;
};

struct CfgCache {
  CfgLine* head;
  char* path;
  bool readFailed;
  bool outOfMemory;  // a write or lookup ran short: the cache is not saved
  // What the file held at load; the bytes are the adopted buffer of head.
  Identity identity;
  const char* original;
  size_t originalLength;
  WriteRecord* writes;
  WriteRecord** lastWrite;
  // Where names are extracted and lines built; it only ever grows.
  char* scratch;
  size_t scratchSize;
  // The header lines in file order with a hash of their names, so a lookup
  // visits only the lines of its own section; when not valid (memory ran
  // out) lookups walk every line instead.
  HeaderEntry* headers;
  size_t headerCount;
  size_t headerRoom;
  bool headersValid;
};

CfgCache cache;

bool EnsureScratch(size_t size) {
  if (size <= cache.scratchSize) return true;
  size_t grown = cache.scratchSize * 2 > size ? cache.scratchSize * 2 : size;
  char* block = static_cast<char*>(std::malloc(grown));
  if (!block) return false;
  std::free(cache.scratch);
  cache.scratch = block;
  cache.scratchSize = grown;
  return true;
}

bool IsHeader(const char* text) { return text && text[0] == '['; }

// ExtractToken needs room for all of its source: the buffer grows to the
// longest line looked at, so lookups rarely allocate.
bool RoomFor(const char* source) {
  if (EnsureScratch(std::strlen(source) + 1)) return true;
  cache.outOfMemory = true;
  return false;
}

// The section name of a header line, extracted into the scratch buffer, or
// null when memory ran out.
const char* SectionName(const char* header) {
  if (!RoomFor(header + 1)) return nullptr;
  ExtractToken(header + 1, cache.scratch, "]", true);
  return cache.scratch;
}

// Names equal under SjisEqualNoCase hash alike: every ASCII letter is
// folded, so a byte compared exactly is folded in both names alike.
uint32_t NameHash(const char* name) {
  uint32_t hash = 2166136261u;
  for (; *name; ++name) {
    unsigned char c = static_cast<unsigned char>(*name);
    hash = (hash ^ (c >= 'a' && c <= 'z' ? c - 32 : c)) * 16777619u;
  }
  return hash;
}

void AddHeader(CfgLine* header) {
  if (!cache.headersValid) return;
  const char* name = SectionName(header->text);
  if (name && cache.headerCount == cache.headerRoom) {
    size_t room = cache.headerRoom ? cache.headerRoom * 2 : 16;
    void* grown = room < SIZE_MAX / sizeof(HeaderEntry)
                      ? std::realloc(cache.headers, room * sizeof(HeaderEntry))
                      : nullptr;
    if (grown) {
      cache.headers = static_cast<HeaderEntry*>(grown);
      cache.headerRoom = room;
    } else {
      name = nullptr;
    }
  }
  if (!name) {
    cache.headersValid = false;
    return;
  }
  cache.headers[cache.headerCount++] = {header, NameHash(name)};
}

void IndexLines() {
  cache.headerCount = 0;
  cache.headersValid = true;
  for (CfgLine* line = cache.head; line; line = line->next) {
    if (IsHeader(line->text)) AddHeader(line);
  }
}

bool NamedAs(const CfgLine* header, const char* name) {
  const char* found = SectionName(header->text);
  return found && SjisEqualNoCase(found, name);
}

// For a key line, extracts its key into the scratch buffer and returns its
// value; null for any other line.
const char* SplitKeyLine(const char* text) {
  if (!text || !*text || text[0] == '[' || !std::strchr(text, '=') || !RoomFor(text)) return nullptr;
  const char* stop = ExtractToken(text, cache.scratch, "=", true);
  return *stop == '=' ? stop + 1 : stop;
}

// Steps through the header lines named name, in file order.
struct HeaderWalk {
  const char* name;
  uint32_t nameHash;
  size_t next;     // in the index
  CfgLine* from;   // where a walk over every line resumes
};

HeaderWalk StartWalk(const char* name) { return {name, NameHash(name), 0, cache.head}; }

CfgLine* NextHeaderNamed(HeaderWalk* walk) {
  if (cache.headersValid) {
    while (walk->next < cache.headerCount) {
      const HeaderEntry& entry = cache.headers[walk->next++];
      if (entry.nameHash == walk->nameHash && NamedAs(entry.line, walk->name)) return entry.line;
    }
    return nullptr;
  }
  for (CfgLine* line = walk->from; line; line = line->next) {
    if (IsHeader(line->text) && NamedAs(line, walk->name)) {
      walk->from = line->next;
      return line;
    }
  }
  walk->from = nullptr;
  return nullptr;
}

// The first key line named key from first up to the next header, or null.
CfgLine* FindKey(CfgLine* first, const char* key, const char** value) {
  for (CfgLine* line = first; line && !IsHeader(line->text); line = line->next) {
    *value = SplitKeyLine(line->text);
    if (*value && SjisEqualNoCase(cache.scratch, key)) return line;
  }
  return nullptr;
}

// Lines before the first header belong to the section "", and a section
// that occurs twice is searched in both places, first occurrence first.
int CfgLookupInt(const char* section, const char* key, int defaultValue) {
  const char* value = nullptr;
  bool found = section[0] == '\0' && FindKey(cache.head, key, &value);
  HeaderWalk walk = StartWalk(section);
  for (CfgLine* header; !found && (header = NextHeaderNamed(&walk));) {
    found = FindKey(header->next, key, &value) != nullptr;
  }
  int result = defaultValue;
  if (found && *value) ParseInteger(value, &result);
  return result;
}

CfgLine* CfgFindSection(const char* name) {
  HeaderWalk walk = StartWalk(name);
  return NextHeaderNamed(&walk);
}

// Builds first + middle + last into the scratch buffer.
const char* BuildLine(const char* first, const char* middle, const char* last) {
  size_t a = std::strlen(first), b = std::strlen(middle), c = std::strlen(last);
  if (!EnsureScratch(a + b + c + 1)) return nullptr;
  std::memcpy(cache.scratch, first, a);
  std::memcpy(cache.scratch + a, middle, b);
  std::memcpy(cache.scratch + a + b, last, c + 1);
  return cache.scratch;
}

// A written line that starts with '[' is a header from now on.
void NoteWrittenLine(const char* built) {
  if (IsHeader(built)) IndexLines();
}

// The line now holding key in the section below headerLine, null when the
// key is not there; *failed tells a match that ran out of memory.
CfgLine* CfgReplaceKey(CfgLine* headerLine, const char* key, const char* value, bool* failed) {
  const char* current = nullptr;
  CfgLine* line = FindKey(headerLine->next, key, &current);
  if (!line) return nullptr;
  const char* built = BuildLine(key, "=", value);
  *failed = !built || !CfgSetLineText(cache.head, line, built);
  if (!*failed) NoteWrittenLine(built);
  return line;
}

bool ApplyWrite(const char* section, const char* key, const char* value) {
  CfgLine* header = CfgFindSection(section);
  if (!header) {
    const char* built = BuildLine("[", section, "]");
    header = built ? CfgInsertLine(cache.head, nullptr, built) : nullptr;
    if (!header) return false;
    if (!cache.head) cache.head = header;
    AddHeader(header);
  }
  bool failed = false;
  if (CfgReplaceKey(header, key, value, &failed)) return !failed;
  const char* built = BuildLine(key, "=", value);
  if (!built || !CfgInsertLine(cache.head, header, built)) return false;
  NoteWrittenLine(built);
  return true;
}

bool RecordWrite(const char* section, const char* key, const char* value) {
  size_t a = std::strlen(section) + 1, b = std::strlen(key) + 1, c = std::strlen(value) + 1;
  WriteRecord* record = static_cast<WriteRecord*>(std::malloc(sizeof(WriteRecord) + a + b + c));
  if (!record) return false;
  char* strings = reinterpret_cast<char*>(record + 1);
  record->next = nullptr;
  record->section = static_cast<char*>(std::memcpy(strings, section, a));
  record->key = static_cast<char*>(std::memcpy(strings + a, key, b));
  record->value = static_cast<char*>(std::memcpy(strings + a + b, value, c));
  if (!cache.lastWrite) cache.lastWrite = &cache.writes;
  *cache.lastWrite = record;
  cache.lastWrite = &record->next;
  return true;
}

void FreeWrites() {
  while (cache.writes) {
    WriteRecord* next = cache.writes->next;
    std::free(cache.writes);
    cache.writes = next;
  }
  cache.lastWrite = nullptr;
}

void DropLines() {
  CfgFreeList(cache.head);
  cache.head = nullptr;
  std::free(cache.headers);
  cache.headers = nullptr;
  cache.headerCount = cache.headerRoom = 0;
  cache.headersValid = true;
  cache.original = nullptr;
  cache.originalLength = 0;
  cache.identity = Identity::kUnknown;
}

// Reads the cached path into the (empty) cache, recording what it held.
void LoadFile() {
  size_t size = 0;
  char* image = ReadWholeFile(cache.path, &size);
  if (!image) {
    if (FileExists(cache.path)) {
      cache.readFailed = true;
    } else {
      cache.identity = Identity::kMissing;
    }
    return;
  }
  // A line's text ends at its NUL, so a flush would cut such a file short.
  if (std::memchr(image, 0, size)) {
    FreeBlock(image);
    cache.readFailed = true;
    return;
  }
  cache.head = CfgAdoptLines(image, size);
  if (size > 0 && !cache.head) {
    cache.readFailed = true;
    return;
  }
  IndexLines();
  cache.identity = Identity::kBytes;
  cache.original = size > 0 ? image : nullptr;
  cache.originalLength = size;
}

void DropCache() {
  DropLines();
  FreeWrites();
  std::free(cache.path);
  std::free(cache.scratch);
  CfgReset();
}

bool Load(const char* path) {
  if (cache.path && SjisEqualNoCase(cache.path, path)) return true;
  DropCache();
  size_t n = std::strlen(path) + 1;
  cache.path = static_cast<char*>(std::malloc(n));
  if (!cache.path) return false;
  std::memcpy(cache.path, path, n);
  LoadFile();
  return true;
}

struct Comparison {
  const char* original;  // the adopted buffer
  size_t length;
  size_t offset;
  bool same;
};

bool CompareChunk(void* context, const char* data, size_t size) {
  Comparison& c = *static_cast<Comparison*>(context);
  c.same = c.same && size <= c.length - c.offset && CfgMatchesAdopted(c.original + c.offset, data, size);
  c.offset += size;
  return c.same;
}

enum class DiskState { kUnchanged, kChanged, kGone, kUnreadable };

// Judged by the bytes, not the time stamp: FAT keeps only two seconds.
DiskState CheckDisk() {
  Comparison c = {cache.original, cache.originalLength, 0, cache.identity == Identity::kBytes};
  int read = ReadFileChunks(cache.path, CompareChunk, &c);
  if (read == 0) return DiskState::kUnreadable;
  if (read < 0) return cache.identity == Identity::kMissing ? DiskState::kUnchanged : DiskState::kGone;
  return c.same && c.offset == c.length ? DiskState::kUnchanged : DiskState::kChanged;
}

size_t NextJoinedChunk(void* context, char* buffer, size_t capacity) {
  return CfgJoinNext(static_cast<CfgJoinCursor*>(context), buffer, capacity);
}

// The joined text goes straight to the file: a copy of it would double the
// memory a large file needs.
bool Save() {
  CfgJoinCursor cursor;
  CfgJoinStart(&cursor, cache.head);
  return SaveFileAtomicFrom(cache.path, NextJoinedChunk, &cursor);
}

bool FlushCache() {
  if (!cache.path) return true;
  if (cache.readFailed || cache.outOfMemory) return false;
  if (!cache.head) return true;
  DiskState state = CheckDisk();
  if (state == DiskState::kUnreadable) return false;
  if (state == DiskState::kUnchanged) return Save();
  // A file deleted while it was open is not made anew: the tool never
  // creates plix.cfg, and a file of only the applied keys would lose the
  // rest. With writes applied that is a failed save.
  if (state == DiskState::kGone) return !cache.writes;
  if (!cache.writes) return true;
  DropLines();
  LoadFile();
  if (cache.readFailed) return false;
  for (const WriteRecord* w = cache.writes; w; w = w->next) {
    if (!ApplyWrite(w->section, w->key, w->value)) return false;
  }
  return !cache.outOfMemory && Save();
}

}  // namespace

void CfgReset() {
  cache = CfgCache();
  cache.headersValid = true;
}

void CfgFreeLines() {
  DropLines();
  FreeWrites();
}

int CfgReadInt(const char* section, const char* key, int defaultValue, const char* path) {
  if (!Load(path)) return defaultValue;
  return CfgLookupInt(section, key, defaultValue);
}

int CfgWriteString(const char* section, const char* key, const char* value, const char* path) {
  if (!Load(path)) return 1;
  if (!RecordWrite(section, key, value) || !ApplyWrite(section, key, value)) cache.outOfMemory = true;
  return 1;
}

bool CfgFlush() {
  bool ok = FlushCache();
  DropCache();
  return ok;
}

bool CfgReadFailed() { return cache.path && cache.readFailed; }

bool CfgLoad(const char* path) { return Load(path); }
