// The start-up repair of the Win32 half.
#include <windows.h>

#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/journal.h"
#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/file_calls.h"
#include "cfgstore/win32/paths.h"
#include "cfgstore/win32/rights.h"
#include "cfgstore/win32/target.h"

using namespace file_access;

namespace {

// A name MakeTemp gave for target's file name: ".", eight hex digits, ".new".
bool IsTempName(const std::wstring& fileName, const std::wstring& targetName) {
  const size_t n = targetName.size();
  if (fileName.size() != n + 13 || fileName.compare(0, n, targetName) != 0 || fileName[n] != L'.' ||
      fileName.compare(n + 9, 4, L".new") != 0) {
    return false;
  }
  for (size_t i = n + 1; i < n + 9; ++i) {
    const wchar_t c = fileName[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  }
  return true;
}

// A replace killed before its one step leaves its new file beside the
// old. On Windows one is removed when its handle, opened without following
// a link, shows a regular file of one link that the saver owns (one given
// another owner stays). Under Wine never: a link opens
// as its target there, and a delete through it removes the target.
void RemoveTempsOf(const std::wstring& path) {
  const Win32Calls& os = Win32();
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const std::wstring name = path.substr(folder.size());
  WIN32_FIND_DATAW data;
  HANDLE find = os.findFirstFile((path + L".????????.new").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !IsTempName(data.cFileName, name)) {
      continue;
    }
    HANDLE temp = os.createFile((folder + data.cFileName).c_str(), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (temp == INVALID_HANDLE_VALUE) continue;
    BY_HANDLE_FILE_INFORMATION info;
    if (os.getFileType(temp) == FILE_TYPE_DISK && os.getFileInformationByHandle(temp, &info) &&
        info.nNumberOfLinks == 1 && !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        OwnedBySaver(temp)) {
      FILE_DISPOSITION_INFO gone = {TRUE};
      os.setFileInformationByHandle(temp, FileDispositionInfo, &gone, sizeof gone);
    }
    os.closeHandle(temp);
  } while (os.findNextFile(find, &data));
  os.findClose(find);
}

}  // namespace

// Only the saver's own journal of this very file is looked at, in the
// saver's own folder; beside the file only the save's own new files, on
// Windows (the leftovers of earlier versions there are left as they are).
// A file another copy of the tool is saving (its lock held) is left alone:
// its journal is live.
bool RepairSaveLeftovers(const char* path) {
  Target target;
  if (!Widen(path, target.path)) return true;
  const Found found = DescribeTarget(&target, true, false);
  if (found != Found::kFile) return true;
  if (!Win32().underWine()) RemoveTempsOf(target.path);
  const FileCalls& calls = Win32FileCalls();
  const FileRef file = reinterpret_cast<FileRef>(target.handle);
  const JournalSubject subject = {file, target.id, target.path.data(), target.path.size() * sizeof(wchar_t)};
  if (!target.forWriting) {
    // A file the saver may not write was never written in place by it;
    // one held by another program is put right at the next start.
    char name[kJournalNameSize];
    JournalName(calls, subject, name);
    bool absent = false;
    const FileRef journal = calls.openJournal(name, &absent);
    if (journal != kNoFile) calls.close(journal);
    return absent;
  }
  if (!calls.lockForSave(file)) return GetLastError() == ERROR_LOCK_VIOLATION;
  return RollBackJournal(calls, subject) != Rollback::kFailed;
}
