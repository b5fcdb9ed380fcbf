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

// The file's bytes as a length and a 64-bit hash, taken a word at a time
// in any split of chunks: keeping the bytes themselves would add the file's
// size to what a load holds.
struct Fingerprint {
  uint64_t length;
  uint64_t hash;
  unsigned char tail[8];
  size_t tailLength;
};

// A section header line and the hash of its name folded as the lookups
// compare names.
struct HeaderEntry {
  CfgLine* line;
  uint32_t nameHash;
};

struct CfgCache {
  CfgLine* head;
  // The header lines in file order, so a lookup need not walk every line:
  // at 16 MB walking them took the editing run from 74 to 118 ms of CPU.
  // Not used (lookups walk the lines) once memory ran short for it or a
  // key line was given text that reads as a header.
  HeaderEntry* headers;
  size_t headerCount;
  size_t headerRoom;
  bool headersUnusable;
  char* path;
  bool readFailed;
  bool outOfMemory;  // a write or lookup ran short: the cache is not saved
  // What the file held at load.
  Identity identity;
  Fingerprint loaded;
  WriteRecord* writes;
  WriteRecord** lastWrite;
  // Where names are extracted and lines built; it only ever grows.
  char* scratch;
  size_t scratchSize;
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

bool NamedAs(const CfgLine* header, const char* name) {
  const char* found = SectionName(header->text);
  return found && SjisEqualNoCase(found, name);
}

// The first header line named name from line on, or null.
CfgLine* NextHeaderNamed(CfgLine* line, const char* name) {
  for (; line; line = line->next) {
    if (IsHeader(line->text) && NamedAs(line, name)) return line;
  }
  return nullptr;
}

uint32_t NameHash(const char* name) {
  uint32_t hash = 2166136261u;
  for (; *name; ++name) {
    unsigned char byte = static_cast<unsigned char>(*name);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 0x20);
    hash = (hash ^ byte) * 16777619u;
  }
  return hash;
}

void AddHeader(CfgLine* line) {
  if (cache.headersUnusable) return;
  const char* name = SectionName(line->text);
  if (name && cache.headerCount == cache.headerRoom) {
    const size_t room = cache.headerRoom ? cache.headerRoom * 2 : 64;
    void* grown = std::realloc(cache.headers, room * sizeof(HeaderEntry));
    if (grown) {
      cache.headers = static_cast<HeaderEntry*>(grown);
      cache.headerRoom = room;
    }
  }
  if (!name || cache.headerCount == cache.headerRoom) {
    cache.headersUnusable = true;
    return;
  }
  cache.headers[cache.headerCount++] = {line, NameHash(name)};
}

void DropHeaders() {
  std::free(cache.headers);
  cache.headers = nullptr;
  cache.headerCount = cache.headerRoom = 0;
  cache.headersUnusable = false;
}

// Walks the headers named one name in file order.
struct HeaderWalk {
  size_t index;   // in the index
  CfgLine* line;  // where a walk of the lines goes on
};

HeaderWalk StartWalk() { return {0, cache.head}; }

CfgLine* NextNamed(HeaderWalk* walk, const char* name) {
  if (cache.headersUnusable) {
    CfgLine* found = NextHeaderNamed(walk->line, name);
    walk->line = found ? found->next : nullptr;
    return found;
  }
  const uint32_t hash = NameHash(name);
  while (walk->index < cache.headerCount) {
    const HeaderEntry& entry = cache.headers[walk->index++];
    if (entry.nameHash == hash && NamedAs(entry.line, name)) return entry.line;
  }
  return nullptr;
}

// For a key line, extracts its key into the scratch buffer and returns its
// value; null for any other line.
const char* SplitKeyLine(const char* text) {
  if (!text || !*text || text[0] == '[' || !std::strchr(text, '=') || !RoomFor(text)) return nullptr;
  const char* stop = ExtractToken(text, cache.scratch, "=", true);
  return *stop == '=' ? stop + 1 : stop;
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
  HeaderWalk walk = StartWalk();
  for (CfgLine* header; !found && (header = NextNamed(&walk, section));) {
    found = FindKey(header->next, key, &value) != nullptr;
  }
  int result = defaultValue;
  if (found && *value) ParseInteger(value, &result);
  return result;
}

CfgLine* CfgFindSection(const char* name) {
  HeaderWalk walk = StartWalk();
  return NextNamed(&walk, name);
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

// The line now holding key in the section below headerLine, null when the
// key is not there; *failed tells a match that ran out of memory.
CfgLine* CfgReplaceKey(CfgLine* headerLine, const char* key, const char* value, bool* failed) {
  const char* current = nullptr;
  CfgLine* line = FindKey(headerLine->next, key, &current);
  if (!line) return nullptr;
  const char* built = BuildLine(key, "=", value);
  *failed = !built || !CfgSetLineText(cache.head, line, built);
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
  // The key line would read as a header that the index lacks.
  if (key[0] == '[') cache.headersUnusable = true;
  bool failed = false;
  if (CfgReplaceKey(header, key, value, &failed)) return !failed;
  const char* built = BuildLine(key, "=", value);
  return built && CfgInsertLine(cache.head, header, built);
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
  DropHeaders();
  CfgFreeList(cache.head);
  cache.head = nullptr;
  cache.loaded = Fingerprint();
  cache.identity = Identity::kUnknown;
}

void Mix(Fingerprint* f, uint64_t word) {
  f->hash = (f->hash ^ word) * 0xff51afd7ed558ccdull;
  f->hash ^= f->hash >> 32;
}

void AddBytes(Fingerprint* f, const char* data, size_t size) {
  f->length += size;
  while (size > 0) {
    if (f->tailLength == 0 && size >= 8) {
      uint64_t word;
      std::memcpy(&word, data, 8);
      Mix(f, word);
      data += 8;
      size -= 8;
      continue;
    }
    f->tail[f->tailLength++] = static_cast<unsigned char>(*data++);
    --size;
    if (f->tailLength == 8) {
      uint64_t word;
      std::memcpy(&word, f->tail, 8);
      Mix(f, word);
      f->tailLength = 0;
    }
  }
}

bool SameBytes(Fingerprint a, Fingerprint b) {
  return a.length == b.length && a.hash == b.hash && a.tailLength == b.tailLength &&
         std::memcmp(a.tail, b.tail, a.tailLength) == 0;
}

// A load links each chunk's whole lines into the list as they lie in it;
// only the bytes after its last CR LF wait in pending for the next chunk.
struct Loader {
  CfgLine* last;
  char* pending;
  size_t pendingLength;
  size_t pendingRoom;
  bool failed;  // a NUL byte, 2 GiB or more, or memory ran out
};

bool AddPending(Loader* l, const char* data, size_t size) {
  if (size == 0) return true;
  if (l->pendingLength + size > l->pendingRoom) {
    size_t room = l->pendingRoom * 2 > l->pendingLength + size ? l->pendingRoom * 2 : l->pendingLength + size;
    char* grown = static_cast<char*>(std::realloc(l->pending, room));
    if (!grown) return false;
    l->pending = grown;
    l->pendingRoom = room;
  }
  std::memcpy(l->pending + l->pendingLength, data, size);
  l->pendingLength += size;
  return true;
}

// Links the lines of text (whole lines with their CR LF, or the file's last
// line) after the last line loaded.
bool AppendLines(Loader* l, const char* text, size_t length) {
  if (length == 0) return true;
  CfgLine* first = CfgParseLines(text, length);
  if (!first) return false;
  first->prev = l->last;
  if (l->last) {
    l->last->next = first;
  } else {
    cache.head = first;
  }
  for (CfgLine* line = first; line; line = line->next) {
    if (IsHeader(line->text)) AddHeader(line);
    l->last = line;
  }
  return true;
}

// Just after the last CR LF in [data, end), or data when there is none.
const char* AfterLastBreak(const char* data, const char* end) {
  for (const char* p = end - 1; p > data; --p) {
    if (*p == '\n' && p[-1] == '\r') return p + 1;
  }
  return data;
}

// Just after the first CR LF in [data, end), or null when there is none.
const char* AfterFirstBreak(const char* data, const char* end) {
  for (const char* p = data; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!p) return nullptr;
    if (p > data && p[-1] == '\r') return p + 1;
  }
  return nullptr;
}

const uint64_t kTooLarge = uint64_t{1} << 31;

bool LoadChunk(void* context, const char* data, size_t size) {
  Loader* l = static_cast<Loader*>(context);
  AddBytes(&cache.loaded, data, size);
  // A line's text ends at its NUL, so a flush would cut such a file short.
  l->failed = std::memchr(data, 0, size) || cache.loaded.length >= kTooLarge;
  const char* end = data + size;
  if (!l->failed && l->pendingLength > 0) {
    // A CR LF split by the chunk's end is left to the parse of pending,
    // which takes any number of lines.
    const char* stop = AfterFirstBreak(data, end);
    l->failed = !AddPending(l, data, static_cast<size_t>((stop ? stop : end) - data));
    if (l->failed || !stop) return !l->failed;
    l->failed = !AppendLines(l, l->pending, l->pendingLength);
    l->pendingLength = 0;
    data = stop;
  }
  const char* rest = AfterLastBreak(data, end);
  if (!l->failed) {
    l->failed = !AppendLines(l, data, static_cast<size_t>(rest - data)) ||
                !AddPending(l, rest, static_cast<size_t>(end - rest));
  }
  return !l->failed;
}

// Reads the cached path into the (empty) cache, recording what it held.
void LoadFile() {
  Loader l = {};
  int read = ReadFileChunks(cache.path, LoadChunk, &l);
  if (read == 1 && !l.failed) l.failed = !AppendLines(&l, l.pending, l.pendingLength);
  std::free(l.pending);
  if (read == 1 && !l.failed) {
    cache.identity = Identity::kBytes;
  } else if (read < 0) {
    cache.identity = Identity::kMissing;
  } else {
    DropLines();
    cache.readFailed = true;
  }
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
  // A call that found no memory for its path lost its write: the next flush
  // must still fail.
  const bool ranOut = cache.outOfMemory && !cache.path;
  DropCache();
  cache.outOfMemory = ranOut;
  size_t n = std::strlen(path) + 1;
  cache.path = static_cast<char*>(std::malloc(n));
  if (!cache.path) {
    cache.outOfMemory = true;
    return false;
  }
  std::memcpy(cache.path, path, n);
  LoadFile();
  return true;
}

bool FingerprintChunk(void* context, const char* data, size_t size) {
  AddBytes(static_cast<Fingerprint*>(context), data, size);
  return true;
}

enum class DiskState { kUnchanged, kChanged, kGone, kUnreadable };

// Judged by the bytes, not the time stamp: FAT keeps only two seconds.
DiskState CheckDisk() {
  Fingerprint now = {};
  int read = ReadFileChunks(cache.path, FingerprintChunk, &now);
  if (read == 0) return DiskState::kUnreadable;
  if (read < 0) return cache.identity == Identity::kMissing ? DiskState::kUnchanged : DiskState::kGone;
  return cache.identity == Identity::kBytes && SameBytes(now, cache.loaded) ? DiskState::kUnchanged
                                                                           : DiskState::kChanged;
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

bool SameAsLoaded(void* context) { return SameBytes(*static_cast<Fingerprint*>(context), cache.loaded); }

// Save, made only while the file holds the bytes it was loaded from:
// 1 saved, 0 failed, -1 not written (other bytes, or no file).
int SaveIfUnchanged() {
  Fingerprint now = {};
  const SaveExpectation expect = {FingerprintChunk, SameAsLoaded, &now};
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
  if (cache.identity == Identity::kBytes) {
    const int saved = SaveIfUnchanged();
    if (saved >= 0) return saved == 1;
  }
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

void CfgReset() { cache = CfgCache(); }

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
