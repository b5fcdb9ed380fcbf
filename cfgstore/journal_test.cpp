#include "cfgstore/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using file_access::FileCalls;
using file_access::FileRef;
using file_access::JournalSubject;
using file_access::Rollback;

// Files in memory behind a FileCalls table: the file the journal is for
// (ref 1) and the journals by name. A kill makes every call that changes a
// file, from the steps-th on, change nothing and fail.
struct Disk {
  std::map<FileRef, std::string> open;
  std::map<std::string, std::string> journals;
  std::map<FileRef, std::string> journalOf;
  FileRef next = 10;
  int killAfter = -1;
  int changes = 0;
  uint32_t error = 0;

  bool Dies() {
    const bool dead = killAfter >= 0 && changes >= killAfter;
    ++changes;
    if (dead) error = 1;
    return dead;
  }
  // Keeps an open journal's bytes under its name, as a file system would.
  void Keep(FileRef file) {
    auto name = journalOf.find(file);
    if (name != journalOf.end()) journals[name->second] = open[file];
  }
};

Disk* disk = nullptr;

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

const FileCalls kCalls = {
    [](FileRef file, uint64_t offset, void* data, size_t size, size_t* got) {
      const std::string& bytes = disk->open[file];
      *got = offset >= bytes.size() ? 0 : std::min(size, static_cast<size_t>(bytes.size() - offset));
      if (*got) std::memcpy(data, bytes.data() + offset, *got);
      return true;
    },
    [](FileRef file, uint64_t offset, const void* data, size_t size) {
      if (disk->Dies()) return false;
      std::string& bytes = disk->open[file];
      if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
      bytes.replace(offset, size, static_cast<const char*>(data), size);
      disk->Keep(file);
      return true;
    },
    [](FileRef file, uint64_t* size) {
      *size = disk->open[file].size();
      return true;
    },
    [](FileRef file, uint64_t size) {
      if (disk->Dies()) return false;
      disk->open[file].resize(size, '\0');
      disk->Keep(file);
      return true;
    },
    [](FileRef) { return !disk->Dies(); },
    [](FileRef, file_access::FileId* id) {
      *id = {7, 42};
      return true;
    },
    [](FileRef) { return true; },
    [](const char* name) -> FileRef {
      if (disk->Dies() || disk->journals.count(name)) return file_access::kNoFile;
      const FileRef ref = disk->next++;
      disk->journals[name] = "";
      disk->journalOf[ref] = name;
      disk->open[ref] = "";
      return ref;
    },
    [](const char* name, bool* absent) -> FileRef {
      auto found = disk->journals.find(name);
      *absent = found == disk->journals.end();
      if (*absent) return file_access::kNoFile;
      const FileRef ref = disk->next++;
      disk->journalOf[ref] = name;
      disk->open[ref] = found->second;
      return ref;
    },
    [](FileRef journal) {
      const bool dead = disk->Dies();
      if (!dead) disk->journals.erase(disk->journalOf[journal]);
      disk->journalOf.erase(journal);
      disk->open.erase(journal);
      return !dead;
    },
    [](FileRef file) {
      disk->journalOf.erase(file);
      disk->open.erase(file);
    },
    [] { return disk->error; },
    [](uint32_t error) { disk->error = error; },
    Crc32,
};

constexpr FileRef kFile = 1;
const std::string kName = "C:\\game\\plix.cfg";

class JournalTest : public ::testing::Test {
 protected:
  JournalTest() { disk = &state; }
  ~JournalTest() override { disk = nullptr; }

  JournalSubject Subject(const std::string& name = kName) const {
    return {kFile, {7, 42}, name.data(), name.size()};
  }
  // Writes text over the file from `from` on.
  bool Write(const std::string& text, uint64_t from) {
    newBytes = text;
    return file_access::WriteBehindJournal(kCalls, Subject(), from, WriteNew, this);
  }
  static bool WriteNew(void* context, FileRef file, uint64_t from, uint64_t* end) {
    const std::string& text = static_cast<JournalTest*>(context)->newBytes;
    const std::string rest = text.substr(from);
    *end = from + rest.size();
    return kCalls.writeAt(file, from, rest.data(), rest.size());
  }
  std::string& File() { return state.open[kFile]; }

  Disk state;
  std::string newBytes;
};

// A kill at every call that changes a file: rolled back, the file holds
// its old bytes or (killed only after the journal went) its new ones, and
// no journal stays.
TEST_F(JournalTest, AKillAtAnyStepIsPutRightByTheRollBack) {
  const std::string oldBytes = "[S]\r\nK=1\r\nrest of the old, longer\r\n";
  const std::string newBytes = "[S]\r\nK=22\r\n";
  int olds = 0;
  for (int step = 0;; ++step) {
    SCOPED_TRACE(step);
    File() = oldBytes;
    state.killAfter = step;
    state.changes = 0;
    const bool saved = Write(newBytes, 7);  // where they first differ
    const int made = state.changes;
    state.killAfter = -1;
    const Rollback back = file_access::RollBackJournal(kCalls, Subject());
    EXPECT_NE(back, Rollback::kFailed);
    EXPECT_TRUE(File() == oldBytes || File() == newBytes) << File();
    EXPECT_TRUE(state.journals.empty());
    if (File() == oldBytes) ++olds;
    if (made <= step) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(File(), newBytes);
      break;
    }
  }
  EXPECT_GT(olds, 2);
}

// What the roll-back takes for a journal of this file: whole (its length
// and its CRC add up) and naming it; one cut short or damaged is removed,
// one naming another file is left.
TEST_F(JournalTest, OnlyAWholeJournalNamingTheFileIsRolledBack) {
  struct Row {
    const char* name;
    void (*spoil)(std::string& journal);
    Rollback expected;
  } rows[] = {
      {"whole", [](std::string&) {}, Rollback::kUndone},
      {"a byte of the old ones changed", [](std::string& j) { j.back() ^= 1; }, Rollback::kDiscarded},
      {"cut short", [](std::string& j) { j.pop_back(); }, Rollback::kDiscarded},
      {"no header yet", [](std::string& j) { std::memset(&j[0], 0, 48); }, Rollback::kDiscarded},
      {"empty", [](std::string& j) { j.clear(); }, Rollback::kDiscarded},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    File() = "old bytes";
    state.killAfter = 6;  // the journal made and flushed, the file written, not cut
    state.changes = 0;
    EXPECT_FALSE(Write("new", 0));
    state.killAfter = -1;
    ASSERT_EQ(state.journals.size(), 1u);
    row.spoil(state.journals.begin()->second);
    const std::string before = File();
    EXPECT_EQ(file_access::RollBackJournal(kCalls, Subject()), row.expected);
    EXPECT_EQ(File(), row.expected == Rollback::kUndone ? "old bytes" : before);
    EXPECT_TRUE(state.journals.empty());
  }
  // Another file's name under the same identity (its journal name differs
  // too; here it is made to match): left as it is.
  File() = "old bytes";
  state.killAfter = 6;
  state.changes = 0;
  EXPECT_FALSE(Write("new", 0));
  state.killAfter = -1;
  ASSERT_EQ(state.journals.size(), 1u);
  const std::string journal = state.journals.begin()->second;
  const std::string other = "C:\\other\\plix.cfg";
  char name[file_access::kJournalNameSize];
  file_access::JournalName(kCalls, Subject(other), name);
  state.journals[name] = journal;
  EXPECT_EQ(file_access::RollBackJournal(kCalls, Subject(other)), Rollback::kLeft);
  EXPECT_EQ(file_access::RollBackJournal(kCalls, Subject()), Rollback::kUndone);
  EXPECT_EQ(File(), "old bytes");
}

TEST_F(JournalTest, TheNameHoldsTheIdentityAndTheCrcOfTheFilesName) {
  char name[file_access::kJournalNameSize];
  file_access::JournalName(kCalls, Subject(), name);
  char expected[64];
  std::snprintf(expected, sizeof expected, "0000000000000007-000000000000002a-%08x.journal",
                Crc32(0, kName.data(), kName.size()));
  EXPECT_STREQ(name, expected);
}

}  // namespace
