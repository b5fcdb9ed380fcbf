#include "bench/edit_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <map>

#include "app/catalogue.h"
#include "app/resource.h"
#include "cfgstore/profile.h"

namespace {

// The floors read into one buffer kept for the whole run, outside the heap:
// a block of the file's size taken and freed on every run would be paged in
// anew each time, and at 16 MB that costs the floor more than its save.
char floorBuffer[32 << 20];

// Buttons as a freshly opened dialog has them: all unchecked.
class FakeControls : public SettingControls {
 public:
  void CheckDlgButton(int id, unsigned state) override { checked_[id] = state; }
  unsigned IsDlgButtonChecked(int id) const override {
    auto it = checked_.find(id);
    return it == checked_.end() ? 0 : it->second;
  }
  int GetCheckedRadioButton(int firstId, int lastId) const override {
    for (int id = firstId; id <= lastId; ++id) {
      if (IsDlgButtonChecked(id)) return id;
    }
    return 0;
  }
  // Moves a radio pair to its other button, as a click does.
  void FlipPair(int first, int second) {
    const bool onFirst = IsDlgButtonChecked(first) != 0;
    checked_[first] = onFirst ? 0 : 1;
    checked_[second] = onFirst ? 1 : 0;
  }
  void Toggle(int id) { checked_[id] = IsDlgButtonChecked(id) ? 0 : 1; }

 private:
  std::map<int, unsigned> checked_;
};

#ifndef _WIN32
// The file's bytes in floorBuffer, filled by read(); false when they do not fit.
bool ReadAll(const std::string& path, size_t* length) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) <= sizeof floorBuffer;
  *length = ok ? static_cast<size_t>(st.st_size) : 0;
  size_t done = 0;
  while (ok && done < *length) {
    const ssize_t n = read(fd, floorBuffer + done, *length - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  close(fd);
  return ok;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

#else
std::wstring Wide(const std::string& path) {
  std::wstring wide(path.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return wide;
}

// The file's bytes in floorBuffer, filled by ReadFile; false when they do not fit.
bool ReadAll(const std::wstring& path, size_t* length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) != 0 && static_cast<uint64_t>(size.QuadPart) <= sizeof floorBuffer;
  *length = ok ? static_cast<size_t>(size.QuadPart) : 0;
  size_t done = 0;
  while (ok && done < *length) {
    DWORD got = 0;
    ok = ReadFile(file, floorBuffer + done, static_cast<DWORD>(*length - done), &got, nullptr) && got > 0;
    done += got;
  }
  CloseHandle(file);
  return ok;
}
#endif

}  // namespace

bool EditRun(const std::string& path) {
  CfgReset();
  FakeControls controls;
  LoadedValues loaded{};
  LoadSettings(controls, path.c_str(), loaded);
  controls.FlipPair(IDC_WINDOWED, IDC_FULLSCREEN);
  controls.FlipPair(IDC_QUALITY_STANDARD, IDC_QUALITY_HIGH);
  controls.Toggle(IDC_DIRECTDRAW);
  ApplyChanges(controls, path.c_str(), loaded);
  return CfgFlush();
}

#ifndef _WIN32
bool FloorRun(const std::string& path) {
  size_t length = 0;
  if (!ReadAll(path, &length)) return false;
  const std::string temp = path + ".floor.tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, floorBuffer, length) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  const std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return ok;
}
#else
// Writes the floor's bytes to path and flushes them: a new file
// (CREATE_ALWAYS), or the file itself (OPEN_EXISTING), then cut to their
// length.
bool WriteFlushed(const std::wstring& path, DWORD disposition, size_t length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, floorBuffer, static_cast<DWORD>(length), &written, nullptr) &&
            written == length && (disposition != OPEN_EXISTING || SetEndOfFile(file)) &&
            FlushFileBuffers(file);
  return CloseHandle(file) && ok;
}

bool FloorRun(const std::string& path) {
  const std::wstring target = Wide(path);
  size_t length = 0;
  if (!ReadAll(target, &length)) return false;
  const std::wstring temp = target + L".floor.tmp";
  return WriteFlushed(temp, CREATE_ALWAYS, length) &&
         MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool JournalFloorRun(const std::string& path) {
  const std::wstring target = Wide(path);
  size_t length = 0;
  if (!ReadAll(target, &length)) return false;
  const std::wstring journal = target + L".journal";
  if (!WriteFlushed(journal, CREATE_ALWAYS, length)) return false;
  const std::wstring folder = target.substr(0, target.find_last_of(L"\\/"));
  HANDLE dir = CreateFileW(folder.c_str(), GENERIC_WRITE, 7, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
  if (dir != INVALID_HANDLE_VALUE) {
    FlushFileBuffers(dir);
    CloseHandle(dir);
  }
  const bool ok = WriteFlushed(target, OPEN_EXISTING, length);
  return DeleteFileW(journal.c_str()) && ok;
}
#endif
