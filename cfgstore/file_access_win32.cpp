#include "cfgstore/file_access.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cfgstore/file_access_shared.h"
#include "cfgstore/file_access_win32_calls.h"

using namespace file_access;

namespace {

const Win32Calls& os = kWin32Calls;

// ReadFile and WriteFile move at most a DWORD of bytes per call.
constexpr DWORD kMaxTransfer = 1u << 30;
// A scanner or backup tool holding the file lets go within about a second.
constexpr int kRetries = 20;
constexpr DWORD kRetryDelayMs = 50;

// UTF-8 to UTF-16 at the boundary, so any folder name works whatever the
// ANSI code page. Invalid UTF-8 names no file.
bool Widen(const char* path, std::wstring& out) {
  if (HasWildcard(path)) return false;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units <= 0) return false;
  out.resize(static_cast<size_t>(units));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &out[0], units) != units) {
    return false;
  }
  out.resize(static_cast<size_t>(units - 1));
  return true;
}

bool FindEntry(const char* path, WIN32_FIND_DATAW* data) {
  std::wstring wide;
  if (!Widen(path, wide)) return false;
  HANDLE find = FindFirstFileW(wide.c_str(), data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!os.writeFile(file, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// The pause before another attempt at something another program holds.
void PauseBeforeRetry() { os.sleep(kRetryDelayMs); }

HANDLE OpenForReading(const std::wstring& wide) {
  return CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// OpenForReading, retrying a sharing violation: a scanner, backup or sync
// tool holds a file it just saw change for a moment. The error of the last
// attempt stays for the caller.
HANDLE OpenForReadingPatiently(const std::wstring& wide) {
  HANDLE file = OpenForReading(wide);
  for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < kRetries; ++attempt) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) break;
    PauseBeforeRetry();
    file = OpenForReading(wide);
  }
  return file;
}

// Only real disk files: names such as CON or a pipe open as devices.
bool IsDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

// A unique name beside the target, so the final move stays on one volume.
std::wstring TempNameFor(const std::wstring& target, unsigned attempt) {
  static unsigned counter = 0;
  unsigned mix = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (++counter << 16) ^ attempt;
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring name(target);
  name += L'.';
  for (int i = 0; i < 8; ++i) name += hex[(mix >> (i * 4)) & 15];
  name += L".tmp";
  return name;
}

// A name TempNameFor gave for target's file name: eight hex digits.
bool IsTempName(const std::wstring& fileName, const std::wstring& targetName) {
  const size_t n = targetName.size();
  if (fileName.size() != n + 13 || fileName.compare(0, n, targetName) != 0 || fileName[n] != L'.' ||
      fileName.compare(n + 9, 4, L".tmp") != 0) {
    return false;
  }
  for (size_t i = n + 1; i < n + 9; ++i) {
    const wchar_t c = fileName[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  }
  return true;
}

// Sharing violations and access denials are how Windows reports a file
// another program holds open; ReplaceFileW reports it as a file it could
// not remove, both names left as they were.
bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// The system's reason for the save in progress, for the failure box.
DWORD saveError = 0;

// Notes the reason of a failing step and fails.
bool Failed() {
  saveError = GetLastError();
  if (saveError == 0) saveError = ERROR_GEN_FAILURE;
  return false;
}

bool Fail(DWORD error) {
  SetLastError(error);
  return Failed();
}

bool SeekTo(HANDLE file, int64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

bool ReadExactly(HANDLE file, void* data, DWORD size) {
  DWORD got = 0;
  return ReadFile(file, data, size, &got, nullptr) && got == size;
}

HANDLE OpenForWriting(const std::wstring& path, DWORD access) {
  for (int attempt = 0;; ++attempt) {
    HANDLE file = os.createFile(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt >= kRetries) {
      return file;
    }
    PauseBeforeRetry();
  }
}

// The journal: the old bytes of a file being written in place, behind a
// header that proves them whole (their length and a checksum over all of
// it), so that a write cut short can be undone.
//   "PLIXJNL2", u64 old length, u32 path units, u32 0, u64 checksum,
//   the file's path (UTF-16), the old bytes.
// Format 2 sums with XXH64; format 1, still rolled back when an earlier
// version left one, with FNV-1a.
constexpr char kJournalMagic[8] = {'P', 'L', 'I', 'X', 'J', 'N', 'L', '2'};
constexpr char kJournalMagicV1[8] = {'P', 'L', 'I', 'X', 'J', 'N', 'L', '1'};
constexpr DWORD kJournalHeaderSize = 32;

uint64_t Fnv1a(const void* data, size_t size, uint64_t value = UINT64_C(14695981039346656037)) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * UINT64_C(1099511628211);
  return value;
}

// XXH64 with seed 0, fed in pieces of any size: eight bytes a step in four
// lanes. FNV-1a's byte a step took a large save longer than its writes.
class Xxh64 {
 public:
  void Add(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    total_ += size;
    if (pendingSize_ > 0) {
      const size_t take = std::min(size, sizeof pending_ - pendingSize_);
      std::memcpy(pending_ + pendingSize_, p, take);
      pendingSize_ += take;
      p += take;
      size -= take;
      if (pendingSize_ < sizeof pending_) return;
      Stripes(pending_, 1);
      pendingSize_ = 0;
    }
    Stripes(p, size / 32);
    p += size / 32 * 32;
    size %= 32;
    std::memcpy(pending_, p, size);
    pendingSize_ = size;
  }

  uint64_t Value() const {
    uint64_t h = kP5;
    if (total_ >= 32) {
      h = Rotl(lane_[0], 1) + Rotl(lane_[1], 7) + Rotl(lane_[2], 12) + Rotl(lane_[3], 18);
      for (uint64_t lane : lane_) h = (h ^ Round(0, lane)) * kP1 + kP4;
    }
    h += total_;
    const unsigned char* p = pending_;
    const unsigned char* end = p + pendingSize_;
    for (; end - p >= 8; p += 8) h = Rotl(h ^ Round(0, Word64(p)), 27) * kP1 + kP4;
    if (end - p >= 4) {
      uint32_t word;
      std::memcpy(&word, p, 4);
      h = Rotl(h ^ (word * kP1), 23) * kP2 + kP3;
      p += 4;
    }
    for (; p < end; ++p) h = Rotl(h ^ (*p * kP5), 11) * kP1;
    h = (h ^ (h >> 33)) * kP2;
    h = (h ^ (h >> 29)) * kP3;
    return h ^ (h >> 32);
  }

 private:
  static constexpr uint64_t kP1 = UINT64_C(0x9E3779B185EBCA87);
  static constexpr uint64_t kP2 = UINT64_C(0xC2B2AE3D27D4EB4F);
  static constexpr uint64_t kP3 = UINT64_C(0x165667B19E3779F9);
  static constexpr uint64_t kP4 = UINT64_C(0x85EBCA77C2B2AE63);
  static constexpr uint64_t kP5 = UINT64_C(0x27D4EB2F165667C5);
  static uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  static uint64_t Round(uint64_t acc, uint64_t input) { return Rotl(acc + input * kP2, 31) * kP1; }
  // Windows runs little-endian only, as XXH64 reads its words.
  static uint64_t Word64(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
  }
  // The lanes kept in locals: the bytes may alias them for all the compiler knows.
  void Stripes(const unsigned char* p, size_t count) {
    uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    for (; count > 0; --count, p += 32) {
      a = Round(a, Word64(p));
      b = Round(b, Word64(p + 8));
      c = Round(c, Word64(p + 16));
      d = Round(d, Word64(p + 24));
    }
    lane_[0] = a;
    lane_[1] = b;
    lane_[2] = c;
    lane_[3] = d;
  }

  uint64_t lane_[4] = {kP1 + kP2, kP2, 0, 0 - kP1};
  unsigned char pending_[32];
  size_t pendingSize_ = 0;
  uint64_t total_ = 0;
};

// The checksum of a journal of either format.
class Checksum {
 public:
  explicit Checksum(int format) : fnv_(format == 1) {}
  void Add(const void* data, size_t size) {
    if (fnv_) {
      fnvValue_ = Fnv1a(data, size, fnvValue_);
    } else {
      xxh_.Add(data, size);
    }
  }
  uint64_t Value() const { return fnv_ ? fnvValue_ : xxh_.Value(); }

 private:
  bool fnv_;
  uint64_t fnvValue_ = Fnv1a(nullptr, 0);
  Xxh64 xxh_;
};

// 2 or 1 for a whole journal's header, 0 for one still zeros (a journal cut
// short), -1 for a file that is not the save's.
int JournalFormat(const char* head) {
  static const char kZeros[8] = {};
  if (std::memcmp(head, kJournalMagic, 8) == 0) return 2;
  if (std::memcmp(head, kJournalMagicV1, 8) == 0) return 1;
  return std::memcmp(head, kZeros, 8) == 0 ? 0 : -1;
}

struct JournalHeader {
  uint64_t length;
  uint32_t pathUnits;
  uint64_t checksum;
};

void PutHeader(char* out, const JournalHeader& h) {
  std::memset(out, 0, kJournalHeaderSize);
  std::memcpy(out, kJournalMagic, 8);
  std::memcpy(out + 8, &h.length, 8);
  std::memcpy(out + 16, &h.pathUnits, 4);
  std::memcpy(out + 24, &h.checksum, 8);
}

// The journal of a file beside it: where a kill leaves it in sight of the
// next start, and on the same disk.
std::wstring JournalBeside(const std::wstring& target) { return target + L".journal"; }

// The per-user place for the journal of a file whose folder allows no new
// file: %LOCALAPPDATA%\plixcfg\, named after the file's full path. Empty
// when the user has no such folder.
std::wstring JournalOfUser(const std::wstring& target, bool makeFolder) {
  wchar_t base[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  std::wstring folder(base, n);
  folder += L"\\plixcfg";
  if (makeFolder) CreateDirectoryW(folder.c_str(), nullptr);
  const uint64_t key = Fnv1a(target.data(), target.size() * sizeof(wchar_t));
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring name = folder + L"\\";
  for (int i = 15; i >= 0; --i) name += hex[(key >> (i * 4)) & 15];
  return name + L".journal";
}

// So that a new journal's name outlives a power cut where the file system
// keeps names apart from data. Where a folder cannot be flushed (Windows
// asks for write access to it) its file system keeps names itself.
void FlushFolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  HANDLE folder = CreateFileW(path.substr(0, slash).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return;
  os.flushFileBuffers(folder);
  CloseHandle(folder);
}

// Rights that let only the saving user read or change a journal: it holds
// the old bytes, which the file's own rights may keep from others, and the
// next start writes it into the file. Protected, so no folder's entries
// widen it.
class SaverOnly {
 public:
  SaverOnly() {
    HANDLE token = nullptr;
    DWORD needed = 0;
    ok_ = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
          GetTokenInformation(token, TokenUser, user_, sizeof user_, &needed);
    if (token) CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user_)->User.Sid;
    ok_ = ok_ && InitializeAcl(reinterpret_cast<PACL>(acl_), sizeof acl_, ACL_REVISION) &&
          AddAccessAllowedAce(reinterpret_cast<PACL>(acl_), ACL_REVISION, FILE_ALL_ACCESS, sid) &&
          InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
          SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_), FALSE) &&
          SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  SaverOnly(const SaverOnly&) = delete;
  SaverOnly& operator=(const SaverOnly&) = delete;
  // Null when the user could not be named: then no journal is made.
  SECURITY_ATTRIBUTES* Attributes() { return ok_ ? &attributes_ : nullptr; }

 private:
  alignas(8) unsigned char user_[128];
  alignas(8) unsigned char acl_[128];
  SECURITY_DESCRIPTOR descriptor_;
  SECURITY_ATTRIBUTES attributes_;
  bool ok_;
};

// The same for every save the process makes: built at its first, as each
// call naming the user is a round trip to the Wine server.
SECURITY_ATTRIBUTES* SaverOnlyAttributes() {
  static SaverOnly rights;
  return rights.Attributes();
}

enum class Journal { kWritten, kFolderClosed, kFailed };

// Copies the file's bytes (read from its start) into a new journal and
// flushes it. The header goes in last, so a journal cut short never passes
// for whole. On failure no journal is left.
Journal WriteJournal(HANDLE file, const std::wstring& target, const std::wstring& journal) {
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file, &length) || !SeekTo(file, 0)) return Failed(), Journal::kFailed;
  // Never over another file of that name: a journal of the save's own
  // there has been rolled back before.
  SECURITY_ATTRIBUTES* const rights = SaverOnlyAttributes();
  if (!rights) return Failed(), Journal::kFailed;
  HANDLE out = os.createFile(journal.c_str(), GENERIC_WRITE, 0, rights, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    Failed();
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
               ? Journal::kFolderClosed
               : Journal::kFailed;
  }
  JournalHeader header{static_cast<uint64_t>(length.QuadPart), static_cast<uint32_t>(target.size()), 0};
  Checksum sum(2);
  sum.Add(&header.length, 8);
  sum.Add(&header.pathUnits, 4);
  sum.Add(target.data(), target.size() * sizeof(wchar_t));
  char head[kJournalHeaderSize] = {};
  bool ok = WriteAll(out, head, sizeof head) &&
            WriteAll(out, reinterpret_cast<const char*>(target.data()), target.size() * sizeof(wchar_t));
  const size_t chunk = SaveChunkFor(header.length);
  char* buffer = ok ? static_cast<char*>(std::malloc(chunk)) : nullptr;
  ok = ok && buffer;
  for (uint64_t left = header.length; ok && left > 0;) {
    const DWORD want = left < chunk ? static_cast<DWORD>(left) : static_cast<DWORD>(chunk);
    ok = ReadExactly(file, buffer, want);
    if (!ok) break;
    sum.Add(buffer, want);
    ok = WriteAll(out, buffer, want);
    left -= want;
  }
  std::free(buffer);
  header.checksum = sum.Value();
  PutHeader(head, header);
  ok = ok && SeekTo(out, 0) && WriteAll(out, head, sizeof head) && os.flushFileBuffers(out);
  if (!ok) Failed();
  CloseHandle(out);
  if (!ok) {
    os.deleteFile(journal.c_str());
    return Journal::kFailed;
  }
  FlushFolderOf(journal);
  return Journal::kWritten;
}

enum class Rollback { kNoJournal, kUndone, kDiscarded, kFailed };

// Undoes a write cut short from the journal, then removes the journal. A
// journal that is not whole was cut short itself, before the file was
// touched: it is only removed. One left for another file (a per-user
// journal of another path) is left alone. The file is written through
// open when the caller holds it so, else opened here.
Rollback RollBack(const std::wstring& journal, const std::wstring& target, bool mustName,
                  HANDLE open = INVALID_HANDLE_VALUE) {
  HANDLE in = CreateFileW(journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Rollback::kNoJournal
                                                                          : Rollback::kFailed;
  }
  char head[kJournalHeaderSize] = {};
  JournalHeader header{};
  LARGE_INTEGER size;
  DWORD got = 0;
  const bool sized = GetFileSizeEx(in, &size) && ReadFile(in, head, sizeof head, &got, nullptr);
  // Its header is zeros until the journal is whole: a file of that name
  // starting otherwise is not the save's, and is left alone.
  const int format = JournalFormat(head);
  if (!sized || format < 0) {
    CloseHandle(in);
    return sized ? Rollback::kNoJournal : Rollback::kFailed;
  }
  bool whole = got == sizeof head && format > 0;
  std::wstring named;
  if (whole) {
    std::memcpy(&header.length, head + 8, 8);
    std::memcpy(&header.pathUnits, head + 16, 4);
    std::memcpy(&header.checksum, head + 24, 8);
    const uint64_t expected = kJournalHeaderSize + uint64_t{header.pathUnits} * 2 + header.length;
    whole = header.pathUnits < 32768 && static_cast<uint64_t>(size.QuadPart) == expected;
  }
  if (whole) {
    named.resize(header.pathUnits);
    whole = header.pathUnits == 0 || ReadExactly(in, &named[0], header.pathUnits * 2);
  }
  if (whole && mustName && named != target) {
    CloseHandle(in);
    return Rollback::kNoJournal;
  }
  char* buffer = static_cast<char*>(std::malloc(kSaveChunkSize));
  if (!buffer) {
    CloseHandle(in);
    return Rollback::kFailed;
  }
  if (whole) {
    Checksum sum(format);
    sum.Add(&header.length, 8);
    sum.Add(&header.pathUnits, 4);
    sum.Add(named.data(), named.size() * sizeof(wchar_t));
    for (uint64_t left = header.length; whole && left > 0;) {
      const DWORD want = left < kSaveChunkSize ? static_cast<DWORD>(left) : static_cast<DWORD>(kSaveChunkSize);
      whole = ReadExactly(in, buffer, want);
      sum.Add(buffer, want);
      left -= want;
    }
    whole = whole && sum.Value() == header.checksum;
  }
  bool done = true;
  if (whole) {
    HANDLE file = open != INVALID_HANDLE_VALUE ? open : OpenForWriting(target, GENERIC_WRITE);
    done = file != INVALID_HANDLE_VALUE && SeekTo(file, 0) &&
           SeekTo(in, kJournalHeaderSize + int64_t{header.pathUnits} * 2);
    for (uint64_t left = header.length; done && left > 0;) {
      const DWORD want = left < kSaveChunkSize ? static_cast<DWORD>(left) : static_cast<DWORD>(kSaveChunkSize);
      done = ReadExactly(in, buffer, want) && WriteAll(file, buffer, want);
      left -= want;
    }
    done = done && SeekTo(file, static_cast<int64_t>(header.length)) && os.setEndOfFile(file) &&
           os.flushFileBuffers(file);
    if (file != INVALID_HANDLE_VALUE && file != open) CloseHandle(file);
  }
  std::free(buffer);
  CloseHandle(in);
  // Kept while it holds the only whole copy of the old bytes.
  if (!done || !os.deleteFile(journal.c_str())) return Rollback::kFailed;
  return whole ? Rollback::kUndone : Rollback::kDiscarded;
}

// Both places a journal of target may be. False when one is there and
// could not be applied.
bool RollBackJournals(const std::wstring& target, HANDLE open = INVALID_HANDLE_VALUE) {
  bool ok = RollBack(JournalBeside(target), target, false, open) != Rollback::kFailed;
  const std::wstring ofUser = JournalOfUser(target, false);
  if (!ofUser.empty() && RollBack(ofUser, target, true, open) == Rollback::kFailed) ok = false;
  return ok;
}

// Ends the file at its position where it runs on past it (the old bytes
// were longer): a cut is a round trip to the Wine server, a look is not.
bool CutAtPosition(HANDLE file) {
  LARGE_INTEGER zero, at, size;
  zero.QuadPart = 0;
  if (SetFilePointerEx(file, zero, &at, FILE_CURRENT) && GetFileSizeEx(file, &size) && at.QuadPart == size.QuadPart) {
    return true;
  }
  return os.setEndOfFile(file) != 0;
}

// Writes the new bytes into the file itself, behind a journal: the old
// bytes are flushed to it first, then the file is written, cut to length
// and flushed, then the journal is removed. A failure on the way undoes the
// write from the journal. The journal goes beside the file, or where the
// folder allows no new file, to the user's own place; where it cannot be
// written (a full disk, say), the file is not touched. It takes over open,
// the file already held for reading and writing without sharing, if any.
bool SaveInPlace(const std::wstring& target, uint64_t oldSize, const SaveBody& body,
                 HANDLE open = INVALID_HANDLE_VALUE) {
  if (!RollBackJournals(target, open)) {
    if (open != INVALID_HANDLE_VALUE) CloseHandle(open);
    return Fail(ERROR_ALREADY_EXISTS);
  }
  HANDLE file = open != INVALID_HANDLE_VALUE ? open : OpenForWriting(target, GENERIC_READ | GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return Failed();
  std::wstring journal = JournalBeside(target);
  Journal made = WriteJournal(file, target, journal);
  if (made == Journal::kFolderClosed) {
    // Also where another file holds the journal's name beside it.
    journal = JournalOfUser(target, true);
    made = journal.empty() ? Journal::kFailed : WriteJournal(file, target, journal);
  }
  if (made != Journal::kWritten) {
    CloseHandle(file);
    return false;
  }
  bool ok = SeekTo(file, 0) &&
            WriteBody(body, SaveChunkFor(oldSize),
                      [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            CutAtPosition(file) && os.flushFileBuffers(file);
  if (!ok) Failed();
  CloseHandle(file);
  if (ok && os.deleteFile(journal.c_str())) return true;
  // A journal that stays would undo this save at the next start: undone
  // now, the failure box tells the truth.
  if (ok) Failed();
  RollBack(journal, target, false);
  return false;
}

// What the save must keep of the file it replaces.
struct Target {
  Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() { Close(); }
  // Lets go of the file once the way is chosen.
  void Close() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  // The handle for a write in place, when it was opened for one.
  HANDLE TakeForWriting() {
    if (!forWriting) return INVALID_HANDLE_VALUE;
    const HANDLE taken = handle;
    handle = INVALID_HANDLE_VALUE;
    return taken;
  }

  std::wstring path;  // the file a chain of symbolic links leads to, or the name
  bool exists = false;
  DWORD attributes = 0;
  DWORD links = 1;
  uint64_t size = 0;
  std::string security;  // owner and DACL, as a self-relative security descriptor; read for a replace only
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool forWriting = false;  // handle reads and writes without sharing; else it is open for attributes and rights only
};

enum class Found { kFile, kMissing, kRefused, kRightsUnreadable };

// A name that opens as nothing may still be taken: by a symbolic link
// leading nowhere, which a save would replace with a plain file. Windows
// lists the link itself; Wine lists nothing but refuses to create the name.
bool NameIsFree(const std::wstring& name) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(name.c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    return false;
  }
  HANDLE probe = CreateFileW(name.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

bool ReadSecurity(HANDLE file, SECURITY_INFORMATION what, std::string* security) {
  security->resize(512);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = 0;
    if (GetKernelObjectSecurity(file, what, &(*security)[0], static_cast<DWORD>(security->size()), &needed)) {
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= security->size()) return false;
    security->resize(needed);
  }
  return false;
}

// Gives a new file the old one's DACL (protected from the folder's entries
// when it was) and its owner, when that differs from the saver. False when
// either is refused: the new file would not be what the old one was.
bool GiveSecurity(HANDLE file, std::string& security) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (!GetSecurityDescriptorControl(&security[0], &control, &revision)) return false;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (control & SE_DACL_PROTECTED) what |= PROTECTED_DACL_SECURITY_INFORMATION;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  std::string mine;
  PSID myOwner = nullptr;
  if (!GetSecurityDescriptorOwner(&security[0], &owner, &defaulted) || !owner ||
      !ReadSecurity(file, OWNER_SECURITY_INFORMATION, &mine) ||
      !GetSecurityDescriptorOwner(&mine[0], &myOwner, &defaulted) || !myOwner) {
    return false;
  }
  if (!EqualSid(owner, myOwner)) what |= OWNER_SECURITY_INFORMATION;
  return SetKernelObjectSecurity(file, what, &security[0]) != 0;
}

// Describes the file the name leads to through one handle, left open for
// ChooseSaveWay. Each call here is a round trip to the Wine server, so it
// asks only what every way of saving needs. With forWriting (under Wine,
// where every existing file is written in place) the handle is first tried
// as that write needs it, so the file is opened once; otherwise, or when
// that is refused, it is opened for attributes and rights only, which no
// sharing mode denies.
Found DescribeTarget(Target* target, bool forWriting) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (forWriting) {
    file = os.createFile(target->path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    target->forWriting = file != INVALID_HANDLE_VALUE;
  }
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileW(target->path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return Found::kRightsUnreadable;
    if (error != ERROR_FILE_NOT_FOUND) return Found::kRefused;
    return NameIsFree(target->path) ? Found::kMissing : Found::kRefused;
  }
  target->handle = file;
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
    return Found::kRefused;
  }
  target->exists = true;
  target->attributes = basic.FileAttributes;
  target->links = standard.NumberOfLinks;
  target->size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  wchar_t path[MAX_PATH + 8];
  std::wstring longer;
  wchar_t* final = path;
  DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= MAX_PATH + 8) {
    longer.resize(length);
    final = &longer[0];
    length = GetFinalPathNameByHandleW(file, final, length, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= longer.size()) length = 0;
  }
  // When the final name cannot be had, the name is used as it is.
  if (length > 0) target->path.assign(final, length);
  return Found::kFile;
}

enum class SaveWay { kRefuse, kCreate, kReplace, kInPlace };

// How a save is made, the whole rule in one place. A replace puts a new
// file under the name in one step (ReplaceFileW without a backup name,
// which keeps the creation time, attributes and streams); a write in place
// keeps the file by nature and is made safe by its journal.
// - Under Wine a file's rights are its Unix mode, owner and group, and a
//   new file gets them from the umask and the saver: no Win32 call can give
//   it the old ones, so every existing file is written in place.
// - A file with more than one hard link: a rename would split its names.
// - A file whose owner and rights cannot be read: a new file would have the
//   folder's. They are read here, for a replace only.
// - Any other file is replaced; where the new file cannot be made beside it
//   or given the old owner and DACL, or the replace is refused, SaveBody
//   falls back to in place, as a file the user may write is saved.
// A read-only file or a folder is never written; a missing one is created.
SaveWay ChooseSaveWay(Found found, Target* target, bool underWine) {
  switch (found) {
    case Found::kRefused:
      return SaveWay::kRefuse;
    case Found::kMissing:
      return SaveWay::kCreate;
    case Found::kRightsUnreadable:
    case Found::kFile:
      break;
  }
  // ReplaceFileW refuses a read-only file, MoveFileExW (on Wine at least)
  // replaces it, and a write in place would change it.
  if (target->attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return SaveWay::kRefuse;
  if (underWine || target->links > 1 || found == Found::kRightsUnreadable) return SaveWay::kInPlace;
  if (!ReadSecurity(target->handle, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &target->security)) {
    return SaveWay::kInPlace;
  }
  return SaveWay::kReplace;
}

// A new file beside target holding the body, flushed; given the old file's
// owner and DACL when there is one. kInPlace when the folder or the rights
// refuse that.
enum class Temp { kMade, kFailed, kRefused };

Temp MakeTemp(Target& target, const SaveBody& body, std::wstring* temp) {
  const DWORD keep =
      target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  const DWORD access = GENERIC_WRITE | (target.exists ? READ_CONTROL | WRITE_DAC | WRITE_OWNER : 0);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    *temp = TempNameFor(target.path, attempt);
    file = os.createFile(temp->c_str(), access, 0, nullptr, CREATE_NEW, keep ? keep : FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      Failed();
      // A folder that allows no new file may still allow writing the file.
      return target.exists && error == ERROR_ACCESS_DENIED ? Temp::kRefused : Temp::kFailed;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return Failed(), Temp::kFailed;
  if (target.exists && !GiveSecurity(file, target.security)) {
    CloseHandle(file);
    os.deleteFile(temp->c_str());
    return Temp::kRefused;
  }
  bool ok = WriteBody(body, SaveChunkFor(target.size),
                      [file](const char* data, size_t size) { return WriteAll(file, data, size); }) &&
            os.flushFileBuffers(file);
  if (!ok) Failed();
  ok = CloseHandle(file) && ok;
  if (ok) return Temp::kMade;
  os.deleteFile(temp->c_str());
  return Temp::kFailed;
}

// Puts temp in target's place in one step, retrying while another program
// holds the file. False leaves both names as they were.
bool ReplaceInOneStep(const std::wstring& target, const std::wstring& temp) {
  for (int attempt = 0;; ++attempt) {
    // The rights are already on the new file: an error merging them again
    // must not fail the save.
    if (os.replaceFile(target.c_str(), temp.c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      return true;
    }
    if (!IsHeld(GetLastError()) || attempt >= kRetries) return Failed();
    PauseBeforeRetry();
  }
}

// Streams an open file from its position to its end through sink: 1 when
// it was read to its end or sink stopped it, 0 when it could not be read.
int ReadThrough(HANDLE file, ChunkSink sink, void* context) {
  LARGE_INTEGER size;
  const size_t chunk = ReadChunkFor(GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : kChunkSize);
  char* buffer = static_cast<char*>(std::malloc(chunk));
  int result = buffer ? 1 : 0;
  while (result == 1) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(chunk), &got, nullptr)) result = 0;
    if (result == 0 || got == 0 || !sink(context, buffer, got)) break;
  }
  std::free(buffer);
  return result;
}

// Reads the file from its start through the handle the save then writes
// with, so that nothing can change it between the look and the write.
Look LookThrough(HANDLE file, const SaveExpectation& expect) {
  if (!SeekTo(file, 0) || ReadThrough(file, expect.sink, expect.context) != 1) return Look::kUnreadable;
  return expect.same(expect.context) ? Look::kAsExpected : Look::kOther;
}

// A ChunkSource reading an open file to its end.
size_t ReadChunk(void* context, char* buffer, size_t capacity) {
  DWORD got = 0;
  const DWORD want = capacity > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(capacity);
  return ReadFile(*static_cast<HANDLE*>(context), buffer, want, &got, nullptr) ? got : 0;
}

// Saves body the way chosen for target, taking over held (the file open
// for a write in place, if it is).
bool SaveChosenWay(Target& target, SaveWay way, HANDLE held, const SaveBody& body) {
  std::wstring temp;
  switch (way) {
    case SaveWay::kRefuse:
      return Fail(target.attributes & FILE_ATTRIBUTE_READONLY ? ERROR_FILE_READ_ONLY : ERROR_ACCESS_DENIED);
    case SaveWay::kInPlace:
      return SaveInPlace(target.path, target.size, body, held);
    case SaveWay::kCreate:
      if (MakeTemp(target, body, &temp) != Temp::kMade) return false;
      // A file made meanwhile under the name is not overwritten.
      if (os.moveFileEx(temp.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
      Failed();
      os.deleteFile(temp.c_str());
      return false;
    case SaveWay::kReplace:
      switch (MakeTemp(target, body, &temp)) {
        case Temp::kMade: {
          if (ReplaceInOneStep(target.path, temp)) return true;
          // The body is spent: the bytes are taken from the new file.
          HANDLE made = CreateFileW(temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
          const bool saved = made != INVALID_HANDLE_VALUE &&
                             SaveInPlace(target.path, target.size, {nullptr, 0, ReadChunk, &made, nullptr});
          if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
          os.deleteFile(temp.c_str());
          return saved;
        }
        case Temp::kRefused:
          break;
        case Temp::kFailed:
          return false;
      }
      return SaveInPlace(target.path, target.size, body);
  }
  return false;
}

SaveResult SaveBodyTo(const char* path, const SaveBody& body) {
  Target target;
  if (!Widen(path, target.path)) return Fail(ERROR_INVALID_NAME), SaveResult::kFailed;
  const bool underWine = os.underWine();
  const Found found = DescribeTarget(&target, underWine);
  const SaveWay way = ChooseSaveWay(found, &target, underWine);
  const HANDLE held = way == SaveWay::kInPlace ? target.TakeForWriting() : INVALID_HANDLE_VALUE;
  target.Close();
  // A refused save fails whatever the file holds.
  if (body.expect && way != SaveWay::kRefuse) {
    const Look look = held != INVALID_HANDLE_VALUE ? LookThrough(held, *body.expect) : LookAtName(path, *body.expect);
    if (look != Look::kAsExpected) {
      if (look == Look::kUnreadable) Failed();
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      return look == Look::kOther ? SaveResult::kNotAsExpected : SaveResult::kFailed;
    }
  }
  return SaveChosenWay(target, way, held, body) ? SaveResult::kSaved : SaveResult::kFailed;
}

}  // namespace

int FileExists(const char* path) {
  WIN32_FIND_DATAW data;
  return FindEntry(path, &data) ? 1 : 0;
}

int64_t GetFileSizeByName(const char* path) {
  WIN32_FIND_DATAW data;
  if (!FindEntry(path, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

char* ReadWholeFile(const char* path, size_t* sizeOut) {
  std::wstring wide;
  if (!Widen(path, wide)) return nullptr;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  char* block = nullptr;
  LARGE_INTEGER length;
  if (IsDiskFile(file) && GetFileSizeEx(file, &length) && length.QuadPart < kMaxFileSize) {
    size_t size = static_cast<size_t>(length.QuadPart);
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      DWORD want = size - done > kMaxTransfer ? kMaxTransfer : static_cast<DWORD>(size - done);
      DWORD got = 0;
      if (!ReadFile(file, block + done, want, &got, nullptr) || got == 0) {
        std::free(block);
        block = nullptr;
        break;
      }
      done += got;
    }
    if (block) {
      block[size] = '\0';
      if (sizeOut) *sizeOut = size;
    }
  }
  CloseHandle(file);
  return block;
}

size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset,
                     size_t size, int createMode) {
  std::wstring wide;
  if (!Widen(path, wide)) return 0;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr,
                            createMode == 1 ? CREATE_ALWAYS : OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  static const DWORD method[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER move;
  move.QuadPart = offset;
  if (seekMode >= 0 && seekMode <= 2) SetFilePointerEx(file, move, nullptr, method[seekMode]);
  LARGE_INTEGER zero, start, end;
  zero.QuadPart = 0;
  bool known = SetFilePointerEx(file, zero, &start, FILE_CURRENT) != 0;
  WriteAll(file, static_cast<const char*>(data), size);
  known = known && SetFilePointerEx(file, zero, &end, FILE_CURRENT) != 0;
  CloseHandle(file);
  return known && end.QuadPart > start.QuadPart ? static_cast<size_t>(end.QuadPart - start.QuadPart)
                                                : 0;
}

SaveResult file_access::SaveBodyAtomic(const char* path, const SaveBody& body) {
  saveError = 0;
  const SaveResult result = SaveBodyTo(path, body);
  if (result != SaveResult::kFailed) {
    saveError = 0;
  } else if (saveError == 0) {
    saveError = ERROR_GEN_FAILURE;
  }
  return result;
}

uint32_t LastSaveError() { return saveError; }

bool RepairSaveLeftovers(const char* path) {
  Target target;
  if (!Widen(path, target.path)) return true;
  const Found found = DescribeTarget(&target, false);
  target.Close();
  if (found == Found::kRefused) return true;
  bool ok = RollBackJournals(target.path);

  const size_t slash = target.path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.path.substr(0, slash + 1);
  const std::wstring name = target.path.substr(folder.size());
  struct Leftover {
    std::wstring path;
    uint64_t written;
  };
  std::vector<Leftover> leftovers;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((target.path + L".????????.tmp").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(data.cFileName, name)) {
        const uint64_t written =
            (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        leftovers.push_back({folder + data.cFileName, written});
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  if (leftovers.empty()) return ok;
  if (found == Found::kMissing) {
    // An earlier version, killed between the two renames of a replace,
    // left the name empty: its new file, flushed before the renames, is the
    // newest of them; the old one is a backup written before it.
    auto newest = std::max_element(leftovers.begin(), leftovers.end(),
                                   [](const Leftover& a, const Leftover& b) { return a.written < b.written; });
    if (!os.moveFileEx(newest->path.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
    leftovers.erase(newest);
  }
  for (const Leftover& leftover : leftovers) {
    if (!os.deleteFile(leftover.path.c_str())) ok = false;
  }
  return ok;
}

int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  std::wstring wide;
  if (!Widen(path, wide)) return -1;
  HANDLE file = OpenForReadingPatiently(wide);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? -1 : 0;
  }
  const int result = IsDiskFile(file) ? ReadThrough(file, sink, context) : 0;
  CloseHandle(file);
  return result;
}

