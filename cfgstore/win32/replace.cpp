#include "cfgstore/win32/replace.h"

#include "cfgstore/win32/calls.h"
#include "cfgstore/win32/file_calls.h"
#include "cfgstore/win32/rights.h"

namespace file_access {

namespace {

// A scanner or backup tool holding the file lets go within about a second.
constexpr int kRetries = 20;
constexpr DWORD kRetryDelayMs = 50;

// A unique name beside the target, so the final move stays on one volume.
std::wstring TempNameFor(const std::wstring& target, unsigned attempt) {
  static unsigned counter = 0;
  unsigned mix = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (++counter << 16) ^ attempt;
  static const wchar_t hex[] = L"0123456789abcdef";
  std::wstring name(target);
  name += L'.';
  for (int i = 0; i < 8; ++i) name += hex[(mix >> (i * 4)) & 15];
  name += L".new";
  return name;
}

// Sharing violations and access denials are how Windows reports a file
// another program holds open; ReplaceFileW reports it as a file it could
// not remove, both names left as they were.
bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Deletes the new file through its handle and closes it, keeping the
// reason of the failure that led here.
void Discard(HANDLE file) {
  const DWORD error = GetLastError();
  FILE_DISPOSITION_INFO gone = {TRUE};
  Win32().setFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
  Win32().closeHandle(file);
  SetLastError(error);
}

}  // namespace

Temp MakeTemp(Target& target, HANDLE old, BodyDiff& diff, std::wstring* temp) {
  const Win32Calls& os = Win32();
  const DWORD keep =
      target.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  const DWORD access = GENERIC_WRITE | DELETE | (target.exists ? READ_CONTROL | WRITE_DAC | WRITE_OWNER : 0);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
    *temp = TempNameFor(target.path, attempt);
    file = os.createFile(temp->c_str(), access, 0, nullptr, CREATE_NEW, keep ? keep : FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      // A folder that allows no new file may still allow writing the file.
      return target.exists && error == ERROR_ACCESS_DENIED ? Temp::kRefused : Temp::kFailed;
    }
  }
  if (file == INVALID_HANDLE_VALUE) return Temp::kFailed;
  if (target.exists && !GiveSecurity(file, target.security)) {
    Discard(file);
    return Temp::kRefused;
  }
  const FileCalls& calls = Win32FileCalls();
  const FileRef out = reinterpret_cast<FileRef>(file);
  uint64_t at = 0;
  auto writeAll = [&](const char* data, size_t size) {
    if (!calls.writeAt(out, at, data, size)) return false;
    at += size;
    return true;
  };
  // The bytes before the first difference come from the old file.
  bool ok = true;
  if (diff.From() > 0) {
    char* buffer = static_cast<char*>(std::malloc(kChunkSize));
    ok = buffer != nullptr;
    for (uint64_t done = 0; ok && done < diff.From();) {
      const uint64_t left = diff.From() - done;
      size_t got = 0;
      ok = calls.readAt(reinterpret_cast<FileRef>(old), done, buffer,
                        left < kChunkSize ? static_cast<size_t>(left) : kChunkSize, &got) &&
           got > 0 && writeAll(buffer, got);
      done += got;
    }
    std::free(buffer);
  }
  ok = ok && diff.WriteRest(writeAll) && os.flushFileBuffers(file);
  if (!ok) {
    Discard(file);
    return Temp::kFailed;
  }
  if (!os.closeHandle(file)) {
    DropTemp(*temp);
    return Temp::kFailed;
  }
  return Temp::kMade;
}

bool ReplaceInOneStep(const std::wstring& target, const std::wstring& temp) {
  for (int attempt = 0;; ++attempt) {
    // The rights are already on the new file: an error merging them again
    // must not fail the save.
    if (Win32().replaceFile(target.c_str(), temp.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      return true;
    }
    if (!IsHeld(GetLastError()) || attempt >= kRetries) return false;
    Win32().sleep(kRetryDelayMs);
  }
}

void DropTemp(const std::wstring& temp) {
  const DWORD error = GetLastError();
  // Opened without following a link: only the file made as temp goes.
  HANDLE file = Win32().createFile(temp.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr);
  if (file != INVALID_HANDLE_VALUE) Discard(file);
  SetLastError(error);
}

}  // namespace file_access
