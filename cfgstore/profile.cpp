#include "cfgstore/profile.h"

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

struct CfgCache {
  CfgLine* head;
  char* path;
  bool readFailed;
  bool outOfMemory;  // a write or lookup ran short: the cache is not saved
  // The file's bytes as they were at load (from ReadWholeFile), or null:
  // missing then, or no longer known since CfgFreeLines.
  char* loaded;
  size_t loadedSize;  // read only with loaded
  bool missingAtLoad;
  WriteRecord* writes;  // in the order applied
  WriteRecord* lastWrite;
};

CfgCache cache;

bool IsHeader(const char* text) { return text && text[0] == '['; }

// The name ExtractToken takes from text up to the first of delimiter, in a
// new block, or null when memory ran out (the cache is then not saved).
// stop, when given, receives where the name ended in text.
char* NameIn(const char* text, const char* delimiter, const char** stop) {
  char* name = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  if (!name) {
    cache.outOfMemory = true;
    return nullptr;
  }
  const char* end = ExtractToken(text, name, delimiter, true);
  if (stop) *stop = end;
  return name;
}

bool HeaderNamed(const char* text, const char* section) {
  char* name = NameIn(text + 1, "]", nullptr);
  const bool same = name && SjisEqualNoCase(name, section);
  std::free(name);
  return same;
}

// For a key line named key, its value; null for any other line.
const char* ValueOfKey(const char* text, const char* key) {
  if (!text || !std::strchr(text, '=')) return nullptr;
  const char* stop = nullptr;
  char* name = NameIn(text, "=", &stop);
  const bool same = name && SjisEqualNoCase(name, key);
  std::free(name);
  if (!same) return nullptr;
  // A quote that never closes takes the '=' into the key: no value.
  return *stop == '=' ? stop + 1 : stop;
}

// The first line setting key in a section named section, walking the whole
// file: lines before the first header belong to the section "", and a
// section that occurs twice is searched in both places, first occurrence
// first.
const char* LookUp(const char* section, const char* key) {
  bool inSection = section[0] == '\0';
  for (const CfgLine* line = cache.head; line; line = line->next) {
    if (IsHeader(line->text)) {
      inSection = HeaderNamed(line->text, section);
    } else if (inSection) {
      if (const char* value = ValueOfKey(line->text, key)) return value;
    }
  }
  return nullptr;
}

// The first header line named name, or null.
CfgLine* FindSection(const char* name) {
  for (CfgLine* line = cache.head; line; line = line->next) {
    if (IsHeader(line->text) && HeaderNamed(line->text, name)) return line;
  }
  return nullptr;
}

// The first line setting key below header, up to the next header, or null.
CfgLine* FindKey(CfgLine* header, const char* key) {
  for (CfgLine* line = header->next; line && !IsHeader(line->text); line = line->next) {
    if (ValueOfKey(line->text, key)) return line;
  }
  return nullptr;
}

// first + middle + last in a new block, or null when memory ran out.
char* Joined(const char* first, const char* middle, const char* last) {
  const size_t a = std::strlen(first), b = std::strlen(middle), c = std::strlen(last);
  char* text = static_cast<char*>(std::malloc(a + b + c + 1));
  if (!text) return nullptr;
  std::memcpy(text, first, a);
  std::memcpy(text + a, middle, b);
  std::memcpy(text + a + b, last, c + 1);
  return text;
}

// Adds the line text after `after` (the last line when null); the first
// line of an empty cache becomes its head.
CfgLine* AddLine(CfgLine* after, const char* text) {
  CfgLine* line = CfgInsertLine(cache.head, after, text);
  if (line && !cache.head) cache.head = line;
  return line;
}

// The key's line in the section's first occurrence becomes key=value; a
// missing section goes at the end, a missing key directly below its header.
bool ApplyWrite(const char* section, const char* key, const char* value) {
  CfgLine* header = FindSection(section);
  if (!header) {
    char* text = Joined("[", section, "]");
    header = text ? AddLine(nullptr, text) : nullptr;
    std::free(text);
    if (!header) return false;
  }
  CfgLine* line = FindKey(header, key);
  char* text = Joined(key, "=", value);
  const bool ok = text && (line ? CfgSetLineText(cache.head, line, text) : AddLine(header, text) != nullptr);
  std::free(text);
  return ok;
}

bool RecordWrite(const char* section, const char* key, const char* value) {
  const size_t a = std::strlen(section) + 1, b = std::strlen(key) + 1, c = std::strlen(value) + 1;
  WriteRecord* record = static_cast<WriteRecord*>(std::malloc(sizeof(WriteRecord) + a + b + c));
  if (!record) return false;
  char* strings = reinterpret_cast<char*>(record + 1);
  record->next = nullptr;
  record->section = static_cast<char*>(std::memcpy(strings, section, a));
  record->key = static_cast<char*>(std::memcpy(strings + a, key, b));
  record->value = static_cast<char*>(std::memcpy(strings + a + b, value, c));
  if (cache.lastWrite) {
    cache.lastWrite->next = record;
  } else {
    cache.writes = record;
  }
  cache.lastWrite = record;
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
  FreeBlock(cache.loaded);
  cache.loaded = nullptr;
  cache.missingAtLoad = false;
}

// Reads the cached path into the (empty) cache.
void LoadFile() {
  size_t size = 0;
  char* bytes = ReadWholeFile(cache.path, &size);
  if (!bytes) {
    cache.missingAtLoad = !FileExists(cache.path);
    cache.readFailed = !cache.missingAtLoad;
    return;
  }
  // A line's text ends at its NUL, so a flush would cut such a file short.
  const bool holdsNul = std::memchr(bytes, '\0', size) != nullptr;
  cache.head = holdsNul ? nullptr : CfgParseLines(bytes, size);
  if (holdsNul || (size > 0 && !cache.head)) {
    FreeBlock(bytes);
    cache.readFailed = true;
    return;
  }
  cache.loaded = bytes;
  cache.loadedSize = size;
}

void DropCache() {
  DropLines();
  FreeWrites();
  std::free(cache.path);
  CfgReset();
}

bool Load(const char* path) {
  if (cache.path && SjisEqualNoCase(cache.path, path)) return true;
  // A call that found no memory for its path lost its write: the next flush
  // must still fail.
  const bool ranOut = cache.outOfMemory && !cache.path;
  DropCache();
  cache.outOfMemory = ranOut;
  const size_t n = std::strlen(path) + 1;
  cache.path = static_cast<char*>(std::malloc(n));
  if (!cache.path) {
    cache.outOfMemory = true;
    return false;
  }
  std::memcpy(cache.path, path, n);
  LoadFile();
  return true;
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

// The bytes on disk, as they arrive, against those loaded.
struct Comparison {
  size_t compared;
  bool same;
};

bool CompareChunk(void* context, const char* data, size_t size) {
  Comparison* c = static_cast<Comparison*>(context);
  c->same = c->same && size <= cache.loadedSize - c->compared &&
            std::memcmp(cache.loaded + c->compared, data, size) == 0;
  c->compared += size;
  return true;
}

bool SameAsLoaded(void* context) {
  const Comparison* c = static_cast<const Comparison*>(context);
  return c->same && c->compared == cache.loadedSize;
}

// Save, made only while the file holds the bytes it was loaded from:
// 1 saved, 0 failed, -1 not written (other bytes, or no file).
int SaveIfUnchanged() {
  Comparison comparison = {0, true};
  const SaveExpectation expect = {CompareChunk, SameAsLoaded, &comparison};
  CfgJoinCursor cursor;
  CfgJoinStart(&cursor, cache.head);
  return SaveFileAtomicIfUnchanged(cache.path, NextJoinedChunk, &cursor, expect);
}

bool FlushCache() {
  if (cache.outOfMemory) return false;
  if (!cache.path) return true;
  if (cache.readFailed) return false;
  if (!cache.head) return true;
  // The usual close: the file still holds what was read.
  if (cache.loaded) {
    const int saved = SaveIfUnchanged();
    if (saved >= 0) return saved == 1;
  }
  // Judged by the bytes, not the time stamp (FAT keeps only two seconds):
  // the file is not as loaded, or was missing then, or its bytes were
  // freed. With nothing applied, what is on disk stands; the writes go onto
  // the file as it now is.
  if (!cache.writes) return true;
  const bool wasMissing = cache.missingAtLoad;
  DropLines();
  LoadFile();
  if (cache.readFailed) return false;
  // A file deleted while it was open is not made anew: the tool never
  // creates plix.cfg, and a file of only the applied keys would lose the
  // rest.
  if (cache.missingAtLoad && !wasMissing) return false;
  for (const WriteRecord* w = cache.writes; w; w = w->next) {
    if (!ApplyWrite(w->section, w->key, w->value)) return false;
  }
  return !cache.outOfMemory && Save();
}

}  // namespace

void CfgReset() { cache = CfgCache(); }

void CfgFreeLines() {
  DropLines();
  FreeWrites();
}

int CfgReadInt(const char* section, const char* key, int defaultValue, const char* path) {
  if (!Load(path)) return defaultValue;
  const char* value = LookUp(section, key);
  int result = defaultValue;
  if (value && *value) ParseInteger(value, &result);
  return result;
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
