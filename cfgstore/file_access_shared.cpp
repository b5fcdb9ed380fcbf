/*
 * Holds the part of a save that is common to the platforms. The public save functions clear errno,
 * pack their arguments into a SaveBody, pass it to SaveBodyAtomic and translate the result;
 * outside Windows they also record the error for LastSaveError. BodyDiff walks the new content and
 * an open file side by side and leaves its cursor at the first difference, from where WriteRest
 * continues.
 */
#include "cfgstore/file_access_shared.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace file_access {

bool HasWildcard(const char* path) { return std::strpbrk(path, "*?") != nullptr; }

// A missing file counts as other content. same is asked only after a successful read, when the
// sink has been given the bytes.
Look LookAtName(const char* path, const SaveExpectation& expect) {
  const int read = ReadFileChunks(path, expect.sink, expect.context);
  if (read == 0) return Look::kUnreadable;
  return read == 1 && expect.same(expect.context) ? Look::kAsExpected : Look::kOther;
}

}  // namespace file_access

#ifndef _WIN32
namespace {
uint32_t lastSaveError = 0;
}  // namespace

uint32_t LastSaveError() { return lastSaveError; }
#endif

namespace {

// kNotAsExpected is no failure and clears the error. A refusal that set no errno, such as a
// wildcard name, is reported as EIO, which works only because callers zero errno first.
bool Saved(file_access::SaveResult result) {
  const bool ok = result != file_access::SaveResult::kFailed;
#ifndef _WIN32
  lastSaveError = ok ? 0 : errno ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO);
#endif
  return ok;
}

}  // namespace

bool SaveFileAtomic(const char* path, const void* data, size_t size) {
  // In a SaveBody null data means "take it from source", and there is no source here.
  const char* bytes = data ? static_cast<const char*>(data) : "";
  errno = 0;
  return Saved(file_access::SaveBodyAtomic(path, {bytes, size, nullptr, nullptr, nullptr}));
}

bool SaveFileAtomicFrom(const char* path, ChunkSource source, void* context) {
  errno = 0;
  return Saved(file_access::SaveBodyAtomic(path, {nullptr, 0, source, context, nullptr}));
}

int SaveFileAtomicIfUnchanged(const char* path, ChunkSource source, void* context, const SaveExpectation& expect) {
  errno = 0;
  const file_access::SaveResult result = file_access::SaveBodyAtomic(path, {nullptr, 0, source, context, &expect});
  if (!Saved(result)) return 0;
  return result == file_access::SaveResult::kSaved ? 1 : -1;
}

void FreeBlock(void* block) { std::free(block); }

namespace file_access {

BodyDiff::~BodyDiff() { std::free(buffer_); }

// After the source has returned 0 it is not called again. Compare marks a body held in memory as
// ended from the start.
bool BodyDiff::Refill() {
  if (ended_) return false;
  const size_t n = body_.source(body_.context, buffer_, capacity_);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  piece_ = buffer_;
  at_ = 0;
  end_ = n;
  return true;
}

Look BodyDiff::Compare(const FileCalls& os, FileRef file, const SaveExpectation* expect) {
  uint64_t size = 0;
  if (!os.sizeOf(file, &size)) return Look::kUnreadable;
  started_ = true;
  if (body_.data) {
    piece_ = body_.data;
    end_ = body_.size;
    ended_ = true;
  } else {
    capacity_ = SaveChunkFor(size);
    buffer_ = static_cast<char*>(std::malloc(capacity_));
    if (!buffer_) return Look::kUnreadable;
  }
  const size_t chunk = ReadChunkFor(size);
  char* theirs = static_cast<char*>(std::malloc(chunk));
  if (!theirs) return Look::kUnreadable;
  bool differs = false;
  bool stopped = false;
  uint64_t at = 0;
  for (;;) {
    size_t got = 0;
    if (!os.readAt(file, at, theirs, chunk, &got)) {
      std::free(theirs);
      return Look::kUnreadable;
    }
    if (got == 0) break;
    // The sink must see the file beyond the first difference, so with an expectation reading goes
    // on after the comparison has stopped.
    if (expect && !expect->sink(expect->context, theirs, got)) stopped = true;
    for (size_t i = 0; !differs && i < got;) {
      if (at_ == end_ && !Refill()) {
        // The body ends here, before the file does.
        differs = true;
        from_ = at + i;
        break;
      }
      const size_t k = std::min(got - i, end_ - at_);
      // With body "abXdef" against file "abcdef" two bytes match: from_ becomes 2 and at_ points
      // at the X.
      const size_t same = static_cast<size_t>(
          std::mismatch(theirs + i, theirs + i + k, piece_ + at_).first - (theirs + i));
      at_ += same;
      i += same;
      if (same < k) {
        differs = true;
        from_ = at + i;
      }
    }
    at += got;
    if (stopped || (differs && !expect)) break;
  }
  std::free(theirs);
  if (!differs) {
    // The file ended: the body may run on.
    from_ = at;
    // Refill overwrites the piece, so it may run only once the piece is used up. A sink that
    // stopped early counts as a difference, since the rest of the file was not compared.
    differs = stopped || at_ < end_ || Refill();
  }
  same_ = !differs;
  if (expect && !expect->same(expect->context)) return Look::kOther;
  return Look::kAsExpected;
}

}  // namespace file_access
