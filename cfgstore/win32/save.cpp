// The save of the Win32 half: which way a file is saved, and each way.
#include <windows.h>

#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/file_access_shared.h"
#include "cfgstore/journal.h"
#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/file_calls.h"
#include "cfgstore/win32/paths.h"
#include "cfgstore/win32/replace.h"
#include "cfgstore/win32/rights.h"
#include "cfgstore/win32/save_error.h"
#include "cfgstore/win32/target.h"

namespace file_access {

namespace {

// A scanner or backup tool holding the file lets go within about a second.
constexpr int kRetries = 20;
constexpr DWORD kRetryDelayMs = 50;

FileRef Ref(HANDLE handle) { return reinterpret_cast<FileRef>(handle); }

HANDLE OpenPatiently(const std::wstring& path, DWORD access, DWORD share) {
  for (int attempt = 0;; ++attempt) {
    HANDLE file = Win32().createFile(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt >= kRetries) {
      return file;
    }
    Win32().sleep(kRetryDelayMs);
  }
}

// Closes a handle of the save's, keeping the reason of a failure.
void Drop(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE) return;
  const DWORD error = GetLastError();
  Win32().closeHandle(file);
  SetLastError(error);
}

enum class SaveWay { kRefuse, kCreate, kReplace, kInPlace };

// How a save is made, the whole rule in one place (the header and the
// README point here). A replace puts a new file under the name in one
// step (ReplaceFileW without a backup name, which keeps the creation time,
// attributes and streams); a write in place keeps the file by nature and
// is made safe by its journal (journal.h).
// - Under Wine a file's rights are its Unix mode, owner and group, and a
//   new file gets them from the umask and the saver: no Win32 call can give
//   it the old ones, so every existing file is written in place.
// - A file with more than one hard link: a rename would split its names.
// - A file whose owner and rights cannot be read: a new file would have the
//   folder's. They are read here, for a replace only.
// - Any other file is replaced; where the new file cannot be made beside it
//   or given the old owner and DACL, or the replace is refused, the save
//   falls back to in place, as a file the user may write is saved.
// A read-only file or a folder is never written (one that already holds
// the new bytes is saved, as nothing needs writing); a missing one is
// created; a save that would change no byte writes nothing, whatever way.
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

bool WriteNewBytes(void* context, FileRef file, uint64_t from, uint64_t* end) {
  const FileCalls& calls = Win32FileCalls();
  uint64_t at = from;
  const bool ok = static_cast<BodyDiff*>(context)->WriteRest([&](const char* data, size_t size) {
    if (!calls.writeAt(file, at, data, size)) return false;
    at += size;
    return true;
  });
  *end = at;
  return ok;
}

// Writes the body into the file itself behind a journal (journal.h),
// through file, open for reading and writing without sharing, which it
// closes. The save's lock is taken first, so a copy of the tool in another
// Wine prefix neither writes nor repairs the file meanwhile; a journal an
// earlier save of the file left is rolled back before the file is read.
// With compared, diff was compared with the file already (a replace that
// fell back here).
SaveResult SaveInPlace(const Target& target, HANDLE file, BodyDiff& diff, const SaveExpectation* expect,
                       bool compared) {
  const FileCalls& calls = Win32FileCalls();
  const JournalSubject subject = {Ref(file), target.id, target.path.data(), target.path.size() * sizeof(wchar_t)};
  SaveResult result = SaveResult::kFailed;
  Look look = Look::kAsExpected;
  if (!calls.lockForSave(Ref(file))) {
    // Another copy is saving the file: a save that would change nothing
    // is still made, as nothing is written.
    const DWORD locked = GetLastError();
    if (!compared && diff.Compare(calls, Ref(file), nullptr) != Look::kUnreadable && diff.Same()) {
      result = SaveResult::kSaved;
    } else {
      Fail(locked);
    }
  } else if (RollBackJournal(calls, subject) == Rollback::kFailed ||
             (!compared && (look = diff.Compare(calls, Ref(file), expect)) == Look::kUnreadable)) {
    Failed();
  } else if (look == Look::kOther) {
    result = SaveResult::kNotAsExpected;
  } else if (diff.Same() || WriteBehindJournal(calls, subject, diff.From(), WriteNewBytes, &diff)) {
    result = SaveResult::kSaved;
  } else {
    Failed();
  }
  Drop(file);
  return result;
}

// A write in place of a file described without a handle for it.
SaveResult SaveInPlaceByName(const Target& target, BodyDiff& diff, const SaveExpectation* expect, bool compared) {
  HANDLE file = OpenPatiently(target.path, GENERIC_READ | GENERIC_WRITE, 0);
  if (file == INVALID_HANDLE_VALUE) return Failed(), SaveResult::kFailed;
  return SaveInPlace(target, file, diff, expect, compared);
}

// A ChunkSource reading an open file to its end.
size_t ReadChunk(void* context, char* buffer, size_t capacity) {
  DWORD got = 0;
  const DWORD want = capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(capacity);
  return Win32().readFile(*static_cast<HANDLE*>(context), buffer, want, &got, nullptr) ? got : 0;
}

// The look comes just before the replace, through a handle that shares
// everything, so a file another program holds is still compared.
SaveResult SaveByReplace(Target& target, const SaveBody& body) {
  HANDLE old = OpenPatiently(target.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (old == INVALID_HANDLE_VALUE) return Failed(), SaveResult::kFailed;
  BodyDiff diff(body);
  const Look look = diff.Compare(Win32FileCalls(), Ref(old), body.expect);
  if (look != Look::kAsExpected || diff.Same()) {
    if (look == Look::kUnreadable) Failed();
    Drop(old);
    return look == Look::kUnreadable ? SaveResult::kFailed
           : look == Look::kOther    ? SaveResult::kNotAsExpected
                                     : SaveResult::kSaved;
  }
  std::wstring temp;
  const Temp made = MakeTemp(target, old, diff, &temp);
  Drop(old);
  target.Close();
  if (made == Temp::kRefused) return SaveInPlaceByName(target, diff, nullptr, true);
  if (made == Temp::kFailed) return Failed(), SaveResult::kFailed;
  if (ReplaceInOneStep(target.path, temp)) return SaveResult::kSaved;
  Failed();
  // The body is spent: the bytes are taken from the new file.
  HANDLE fresh = Win32().createFile(temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  SaveResult result = SaveResult::kFailed;
  if (fresh != INVALID_HANDLE_VALUE) {
    const SaveBody again = {nullptr, 0, ReadChunk, &fresh, nullptr};
    BodyDiff rest(again);
    result = SaveInPlaceByName(target, rest, nullptr, false);
    Drop(fresh);
  }
  DropTemp(temp);
  return result;
}

SaveResult SaveByCreating(Target& target, const SaveBody& body) {
  BodyDiff diff(body);
  std::wstring temp;
  if (MakeTemp(target, INVALID_HANDLE_VALUE, diff, &temp) != Temp::kMade) return Failed(), SaveResult::kFailed;
  // A file made meanwhile under the name is not overwritten.
  if (Win32().moveFileEx(temp.c_str(), target.path.c_str(), MOVEFILE_WRITE_THROUGH)) return SaveResult::kSaved;
  Failed();
  DropTemp(temp);
  return SaveResult::kFailed;
}

// A refused file that already holds the new bytes needs nothing written.
// Its handle for attributes goes first: under Wine a read-only file's
// stops a read of it (a sharing violation).
SaveResult SaveRefused(Target& target, Found found, const SaveBody& body) {
  target.Close();
  if (found != Found::kRefused && !(target.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    HANDLE old = OpenPatiently(target.path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (old != INVALID_HANDLE_VALUE) {
      BodyDiff diff(body);
      const bool same = diff.Compare(Win32FileCalls(), Ref(old), nullptr) != Look::kUnreadable && diff.Same();
      Win32().closeHandle(old);
      if (same) return SaveResult::kSaved;
    }
  }
  Fail(target.attributes & FILE_ATTRIBUTE_READONLY ? ERROR_FILE_READ_ONLY : ERROR_ACCESS_DENIED);
  return SaveResult::kFailed;
}

}  // namespace

SaveResult SaveBodyAtomic(const char* path, const SaveBody& body) {
  StartSave();
  Target target;
  SaveResult result = SaveResult::kFailed;
  if (!Widen(path, target.path)) {
    Fail(ERROR_INVALID_NAME);
    return EndSave(result);
  }
  const bool underWine = Win32().underWine();
  const Found found = DescribeTarget(&target, underWine);
  switch (ChooseSaveWay(found, &target, underWine)) {
    case SaveWay::kRefuse:
      result = SaveRefused(target, found, body);
      break;
    case SaveWay::kInPlace: {
      BodyDiff diff(body);
      if (target.forWriting) {
        const HANDLE file = target.handle;
        target.handle = INVALID_HANDLE_VALUE;
        result = SaveInPlace(target, file, diff, body.expect, false);
      } else {
        target.Close();
        result = SaveInPlaceByName(target, diff, body.expect, false);
      }
      break;
    }
    case SaveWay::kReplace:
      result = SaveByReplace(target, body);
      break;
    case SaveWay::kCreate:
      target.Close();
      if (body.expect) {
        // No file is not what was expected.
        const Look look = LookAtName(path, *body.expect);
        if (look != Look::kAsExpected) {
          if (look == Look::kUnreadable) Failed();
          result = look == Look::kUnreadable ? SaveResult::kFailed : SaveResult::kNotAsExpected;
          break;
        }
      }
      result = SaveByCreating(target, body);
      break;
  }
  return EndSave(result);
}

}  // namespace file_access
