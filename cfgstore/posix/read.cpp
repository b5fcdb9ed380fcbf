// Existence, size, reads and the plain write of the POSIX half.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "cfgstore/file_access.h"
#include "cfgstore/file_access_shared.h"
#include "cfgstore/posix/posix_calls.h"
#include "cfgstore/posix/target.h"

using namespace file_access;

namespace {

const PosixCalls& os = kPosixCalls;

// O_NONBLOCK (OpenAt): a FIFO under the name does not hang the read, and
// is refused as not a regular file.
int OpenForReading(const char* path) { return OpenAt(AT_FDCWD, path, O_RDONLY); }

}  // namespace

// stat follows links, so a link that leads nowhere counts as missing, while a folder counts as
// there.
int FileExists(const char* path) {
  struct stat st;
  return !HasWildcard(path) && stat(path, &st) == 0 ? 1 : 0;
}

// A folder gives 0, which keeps it apart from the -1 of a name that cannot be looked up.
int64_t GetFileSizeByName(const char* path) {
  struct stat st;
  if (HasWildcard(path) || stat(path, &st) != 0) return -1;
  return S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

// The block comes from malloc and belongs to the caller. On any failure the result is nullptr and
// sizeOut is not written.
char* ReadWholeFile(const char* path, size_t* sizeOut) {
  if (HasWildcard(path)) return nullptr;
  int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  char* block = nullptr;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < kMaxFileSize) {
    size_t size = static_cast<size_t>(st.st_size);
    // The extra byte holds the terminator, so an empty file still gives a block and not a request
    // for 0 bytes.
    block = static_cast<char*>(std::malloc(size + 1));
    size_t done = 0;
    while (block && done < size) {
      ssize_t n = os.read(fd, block + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      // An end before size bytes means the file shrank after fstat; the part already read is
      // dropped, not returned as if whole.
      if (n <= 0) {
        std::free(block);
        block = nullptr;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (block) {
      block[size] = '\0';
      if (sizeOut) *sizeOut = size;
    }
  }
  close(fd);
  return block;
}

size_t WriteFileData(const char* path, const void* data, int seekMode, int64_t offset,
                     size_t size, int createMode) {
  if (HasWildcard(path)) return 0;
  int flags = O_WRONLY | O_CREAT | (createMode == 1 ? O_TRUNC : 0);
  int fd = OpenAt(AT_FDCWD, path, flags, 0666);
  if (fd < 0) return 0;
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (seekMode >= 0 && seekMode <= 2) lseek(fd, static_cast<off_t>(offset), whence[seekMode]);
  // The result is measured from the file position, so a write cut short still reports its part:
  // from 10 to 14 gives 4.
  off_t start = lseek(fd, 0, SEEK_CUR);
  WriteAll(fd, static_cast<const char*>(data), size);
  off_t end = lseek(fd, 0, SEEK_CUR);
  close(fd);
  return start >= 0 && end > start ? static_cast<size_t>(end - start) : 0;
}

// Returns -1 for a wildcard or a path that is not there, 0 when the file cannot be opened or read
// or is not a regular one, and 1 otherwise.
int ReadFileChunks(const char* path, ChunkSink sink, void* context) {
  if (HasWildcard(path)) return -1;
  int fd = OpenForReading(path);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? -1 : 0;
  struct stat st;
  char* buffer = static_cast<char*>(std::malloc(kChunkSize));
  int result = buffer && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  while (result == 1) {
    ssize_t n = os.read(fd, buffer, kChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = 0;
    // A sink that returns false ends the reading early, and the result stays 1.
    if (n <= 0 || !sink(context, buffer, static_cast<size_t>(n))) break;
  }
  std::free(buffer);
  close(fd);
  return result;
}
