// The POSIX file layer and the store above it under faults a test cannot
// make for real: read errors, interrupted calls, short reads, no free
// temporary name, a kill at any call that changes a file, a full disk at
// any byte, a second saver while a save runs, memory running out. The
// faults come from posix_fakes.cpp and memory_fakes.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cfgstore/file_access.h"
#include "cfgstore/lines.h"
#include "cfgstore/posix/memory_fakes.h"
#include "cfgstore/posix/posix_fakes.h"
#include "cfgstore/posix/state_folder_for_tests.h"
#include "cfgstore/profile.h"
#include "cfgstore/test_files.h"

namespace {

const std::string kText = "[S]\r\nA=1\r\nB=2\r\n";

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  while (readdir(dir)) ++count;
  closedir(dir);
  return count;
}

bool Collect(void* context, const char* data, size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

class PosixFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes::Clear();
    fakes::ClearMemory();
    CfgReset();
    WriteBytes(file, kText);
  }
  void TearDown() override {
    fakes::Clear();
    fakes::ClearMemory();
    CfgFreeLines();
    CfgFlush();
  }

  TempDir dir;
  std::string file = dir.Path("plix.cfg");
};

// What each read fault does to a whole read, a chunked read and a load.
TEST_F(PosixFaultTest, ReadFaults) {
  struct Row {
    const char* name;
    int failures;
    int error;
    size_t limit;
    bool reads;  // the bytes arrive whole; otherwise the read fails
  } rows[] = {
      {"an interrupted read is read again", 3, EINTR, 0, true},
      {"reads of a few bytes at a time add up", 0, 0, 3, true},
      {"a read error fails the read", 1, EIO, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto arm = [&row] {
      fakes::readFailures = row.failures;
      fakes::readErrno = row.error;
      fakes::readLimit = row.limit;
    };
    arm();
    size_t size = 0;
    char* block = ReadWholeFile(file.c_str(), &size);
    EXPECT_EQ(block && std::string(block, size) == kText, row.reads);
    FreeBlock(block);

    arm();
    std::string chunks;
    EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &chunks), row.reads ? 1 : 0);
    if (row.reads) {
      EXPECT_EQ(chunks, kText);
    }

    // A load that fails must not let the flush replace the file.
    arm();
    CfgReset();
    EXPECT_EQ(CfgReadInt("S", "B", -1, file.c_str()), row.reads ? 2 : -1);
    EXPECT_EQ(CfgReadFailed(), !row.reads);
    fakes::Clear();
    CfgWriteString("S", "A", "5", file.c_str());
    EXPECT_EQ(CfgFlush(), row.reads);
    EXPECT_EQ(ReadBytes(file), row.reads ? "[S]\r\nA=5\r\nB=2\r\n" : kText);
    WriteBytes(file, kText);
  }
}

// A file cut short between its size and its read (another program at
// work) fails the whole read, and ends a chunked one where it ends, after
// an interrupted read or not.
TEST_F(PosixFaultTest, AFileCutShortMeanwhile) {
  for (int interrupted : {0, 1}) {
    SCOPED_TRACE(interrupted);
    fakes::readFailures = interrupted;
    fakes::readErrno = EINTR;
    fakes::readEnds = 1;
    EXPECT_EQ(ReadWholeFile(file.c_str(), nullptr), nullptr);
    fakes::readFailures = interrupted;
    fakes::readEnds = 1;
    std::string chunks;
    EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &chunks), 1);
    EXPECT_EQ(chunks, "");
    fakes::Clear();
  }
}

// Reads of a few bytes at a time (as a network drive may give them) still
// show a change made on disk between the load and the flush.
TEST_F(PosixFaultTest, AChangeIsSeenWhenReadsComeInOddSizes) {
  fakes::readLimit = 5;
  EXPECT_EQ(CfgReadInt("S", "B", -1, file.c_str()), 2);
  WriteBytes(file, "[s]\r\nA=1\r\nB=2\r\n");  // as long, one byte of the first word changed
  CfgWriteString("S", "A", "5", file.c_str());
  EXPECT_TRUE(CfgFlush());
  EXPECT_EQ(ReadBytes(file), "[s]\r\nA=5\r\nB=2\r\n");
}

TEST_F(PosixFaultTest, WriteFaults) {
  // Interrupted: written again, whole.
  fakes::writeFailures = 2;
  fakes::writeErrno = EINTR;
  EXPECT_EQ(WriteFileData(file.c_str(), "abc", 0, 0, 3, 1), 3u);
  EXPECT_EQ(ReadBytes(file), "abc");
  fakes::writeFailures = 1;
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(ReadBytes(file), "new");

  // A device that is full: the write ends, having written nothing.
  EXPECT_EQ(WriteFileData("/dev/full", "abc", 0, 0, 3, 0), 0u);
  fakes::writeFailures = 1;
  fakes::writeErrno = EIO;
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "other", 5));
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

TEST_F(PosixFaultTest, AnInterruptedOpenIsOpenedAgain) {
  fakes::openFailures = 2;
  fakes::openErrno = EINTR;
  size_t size = 0;
  char* block = ReadWholeFile(file.c_str(), &size);
  EXPECT_TRUE(block && std::string(block, size) == kText);
  FreeBlock(block);
}

// A new file that cannot be made for a reason other than the rights (here
// a full disk) fails the save: a write in place, which has no journal here,
// would risk a mix.
TEST_F(PosixFaultTest, NoRoomForTheNewFileFailsTheSaveAndKeepsTheFile) {
  fakes::openFailures = 1;
  fakes::openErrno = ENOSPC;
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(ReadBytes(file), kText);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

TEST_F(PosixFaultTest, NoFreeTemporaryNameFailsTheSaveAndKeepsTheFile) {
  fakes::everyNameTaken = true;
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(ReadBytes(file), kText);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

// A replace flushes the folder it renamed in, so the new name is on disk.
TEST_F(PosixFaultTest, AReplaceFlushesTheFilesFolder) {
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(std::string(fakes::lastFolderFlushed), file.substr(0, file.rfind('/')));
}

// Every path through the layer closes what it opened.
TEST_F(PosixFaultTest, NoDescriptorIsLeft) {
  fs::create_directory(fs::u8path(dir.Path("folder")));
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    CfgReset();
    CfgWriteString("S", "A", "7", file.c_str());
    EXPECT_TRUE(CfgFlush());
    std::string chunks;
    ReadFileChunks(dir.Path("folder").c_str(), Collect, &chunks);
    FreeBlock(ReadWholeFile(dir.Path("folder").c_str(), nullptr));
    EXPECT_EQ(WriteFileData(file.c_str(), "x", 2, 0, 1, 0), 1u);
    fakes::readFailures = 1;
    fakes::readErrno = EIO;
    FreeBlock(ReadWholeFile(file.c_str(), nullptr));
    fakes::readFailures = 1;
    EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &chunks), 0);
    fakes::Clear();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// With stdin closed, open hands out descriptor 0, which is a good one.
TEST_F(PosixFaultTest, DescriptorZeroIsAGoodDescriptor) {
  const int saved = dup(0);
  ASSERT_GE(saved, 0);
  close(0);
  const bool saved_ok = SaveFileAtomic(file.c_str(), "new\r\n", 5);
  const bool zeroLeftOpen = fcntl(0, F_GETFD) != -1;  // by the flush of the folder
  std::string chunks;
  const int read = ReadFileChunks(file.c_str(), Collect, &chunks);
  const size_t written = WriteFileData(file.c_str(), "!", 2, 0, 1, 0);
  size_t size = 0;
  char* block = ReadWholeFile(file.c_str(), &size);
  const std::string whole = block ? std::string(block, size) : "";
  FreeBlock(block);
  dup2(saved, 0);
  close(saved);
  EXPECT_TRUE(saved_ok);
  EXPECT_FALSE(zeroLeftOpen);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(whole, "new\r\n!");
  EXPECT_EQ(ReadBytes(file), "new\r\n!");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

// An open interrupted once, whose retry hands out descriptor 0 (stdin
// closed), is not retried again: the 0 is used and closed.
TEST_F(PosixFaultTest, DescriptorZeroAfterAnInterruptedOpen) {
  ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
  const struct {
    const char* name;
    std::function<bool()> call;
  } rows[] = {
      {"save in place (two names)", [&] { return SaveFileAtomic(file.c_str(), kText.data(), kText.size()); }},
      {"whole read", [&] {
         char* block = ReadWholeFile(file.c_str(), nullptr);
         FreeBlock(block);
         return block != nullptr;
       }},
      {"chunked read", [&] {
         std::string chunks;
         return ReadFileChunks(file.c_str(), Collect, &chunks) == 1 && chunks == kText;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    fakes::openFailures = 1;
    fakes::openErrno = EINTR;
    const bool ok = row.call();
    const bool zeroLeftOpen = fcntl(0, F_GETFD) != -1;
    dup2(saved, 0);
    close(saved);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(zeroLeftOpen);
  }
  EXPECT_EQ(ReadBytes(dir.Path("second.cfg")), kText);
}

// Names with '*' or '?' are legal on POSIX; the layer treats them as absent
// all the same, and never writes them.
TEST_F(PosixFaultTest, AWildcardNameNeverExistsEvenWhenOnDisk) {
  const std::string star = dir.Path("plix*.cfg");
  WriteBytes(star, kText);
  EXPECT_EQ(FileExists(star.c_str()), 0);
  EXPECT_EQ(GetFileSizeByName(star.c_str()), -1);
  EXPECT_EQ(ReadWholeFile(star.c_str(), nullptr), nullptr);
  std::string chunks;
  EXPECT_EQ(ReadFileChunks(star.c_str(), Collect, &chunks), -1);
  EXPECT_EQ(WriteFileData(star.c_str(), "x", 0, 0, 1, 1), 0u);
  EXPECT_FALSE(SaveFileAtomic(star.c_str(), "x", 1));
  EXPECT_EQ(ReadBytes(star), kText);
}

// seekMode outside 0-2 leaves the position where the open put it.
TEST_F(PosixFaultTest, SeekModesOutsideTheRangeLeaveThePosition) {
  for (int mode : {-1, 3}) {
    SCOPED_TRACE(mode);
    WriteBytes(file, "0123456789");
    EXPECT_EQ(WriteFileData(file.c_str(), "ab", mode, 4, 2, 0), 2u);
    EXPECT_EQ(ReadBytes(file), "ab23456789");
  }
}

// A file WriteFileData or a save makes has the mode a new file gets from
// the umask.
TEST_F(PosixFaultTest, ANewFileGetsTheModeTheUmaskAllows) {
  const std::string written = dir.Path("written.cfg");
  const std::string saved = dir.Path("saved.cfg");
  const mode_t old = umask(022);
  EXPECT_EQ(WriteFileData(written.c_str(), "x", 0, 0, 1, 1), 1u);
  EXPECT_TRUE(SaveFileAtomic(saved.c_str(), "x", 1));
  umask(old);
  for (const std::string& made : {written, saved}) {
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << made;
  }
}

// The journals in the saver's folder (XDG_STATE_HOME, set per program).
std::vector<std::string> Journals() {
  std::vector<std::string> names;
  const char* state = std::getenv("XDG_STATE_HOME");
  DIR* folder = state ? opendir((std::string(state) + "/plixcfg").c_str()) : nullptr;
  if (!folder) return names;
  while (struct dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  closedir(folder);
  return names;
}

ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A kill at every call of a save that changes a file, each way a save
// goes: after the next start's repair the name holds the old or the new
// bytes whole, and nothing is left: no journal, and no new file of a
// replace beside a file that is there. A replace keeps old or new whole at
// every moment, before any repair.
TEST_F(PosixFaultTest, AKillAtEveryChangeLeavesTheOldOrTheNewBytesWhole) {
  struct Row {
    const char* name;
    bool hardLinked;
    bool closedFolder;
    bool missing;
    bool inPlace;
  } rows[] = {
      {"ordinary, replaced", false, false, false, false},
      {"hard-linked, in place", true, false, false, true},
      {"closed folder, in place", false, true, false, true},
      {"no file yet, created", false, false, true, false},
  };
  const std::string oldBytes = std::string(200000, 'o') + "\r\n";
  const std::string newBytes = std::string(150000, 'n') + "\r\n";
  const std::string second = dir.Path("second.cfg");
  const std::string folder = file.substr(0, file.rfind('/'));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int olds = 0, news = 0;
    for (int step = 0;; ++step) {
      SCOPED_TRACE(step);
      for (const std::string& name : dir.Entries()) unlink(dir.Path(name).c_str());
      if (!row.missing) WriteBytes(file, oldBytes);
      if (row.hardLinked) {
        ASSERT_EQ(link(file.c_str(), second.c_str()), 0);
      }
      const ino_t before = InodeOf(file);
      if (row.closedFolder) std::snprintf(fakes::closedFolder, sizeof fakes::closedFolder, "%s", folder.c_str());
      fakes::killAfter = step;
      fakes::changes = 0;
      const bool saved = SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size());
      const int made = fakes::changes;
      fakes::killAfter = -1;
      const std::string killed = ReadBytes(file);
      if (!row.inPlace) {
        EXPECT_TRUE(killed == oldBytes || killed == newBytes || (row.missing && !fs::exists(fs::u8path(file))))
            << killed.size() << " bytes before the repair";
      }
      EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
      fakes::closedFolder[0] = '\0';
      const std::string after = ReadBytes(file);
      if (row.missing && !fs::exists(fs::u8path(file))) {
        ++olds;
      } else {
        EXPECT_TRUE(after == oldBytes || after == newBytes) << after.size() << " bytes";
        (after == oldBytes ? olds : news)++;
      }
      if (row.inPlace) {
        EXPECT_EQ(InodeOf(file), before);
      }
      if (row.hardLinked) {
        EXPECT_EQ(ReadBytes(second), after);
      }
      EXPECT_TRUE(Journals().empty());
      // Only a new file made for a name with no file yet may stay: the repair
      // acts for a file that is there.
      std::vector<std::string> left = dir.Entries();
      if (row.missing) {
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](const std::string& name) { return dir.Path(name) == fakes::lastNewFile; }),
                   left.end());
      }
      std::sort(left.begin(), left.end());
      std::vector<std::string> expected;
      if (fs::exists(fs::u8path(file))) expected.push_back("plix.cfg");
      if (row.hardLinked) expected.push_back("second.cfg");
      EXPECT_EQ(left, expected);
      if (made <= step) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(after, newBytes);
        break;
      }
    }
    EXPECT_GT(olds, 0);
    std::printf("%s: %d old, %d new\n", row.name, olds, news);
  }
}

// A full disk at any byte of a write in place (the journal's or the file's)
// leaves the old bytes, no journal, and says why.
TEST_F(PosixFaultTest, AFullDiskInPlaceLeavesTheOldBytesAndSaysWhy) {
  const std::string oldBytes(100000, 'o');
  const std::string newBytes(120000, 'n');
  ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
  for (int64_t budget : {int64_t{0}, int64_t{50000}, int64_t{100100}, int64_t{150000}, int64_t{219999}}) {
    SCOPED_TRACE(budget);
    WriteBytes(file, oldBytes);
    SetWriteFaultForTest(budget);
    EXPECT_FALSE(SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size()));
    SetWriteFaultForTest(-1);
    EXPECT_EQ(LastSaveError(), uint32_t{ENOSPC});
    EXPECT_EQ(ReadBytes(file), oldBytes);
    EXPECT_TRUE(Journals().empty());
  }
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size()));
  EXPECT_EQ(ReadBytes(dir.Path("second.cfg")), newBytes);
}

// While a save writes in place, a second saver of the file is refused and
// a start's repair leaves the live journal alone: neither tears the file.
TEST_F(PosixFaultTest, ASaveInProgressExcludesASecondSaverAndTheRepair) {
  const std::string oldBytes(100000, 'o');
  const std::string newBytes(90000, 'n');
  WriteBytes(file, oldBytes);
  ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
  bool pinned = false, repaired = false, secondSaved = true;
  uint32_t secondError = 0;
  std::string midway;
  fakes::beforeChange = [&](int) {
    // Pinned once the journal is whole: at the first write into the file.
    if (Journals().empty() || pinned) return;
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || st.st_size != static_cast<off_t>(oldBytes.size())) return;
    pinned = true;
    const auto hook = std::move(fakes::beforeChange);
    fakes::beforeChange = nullptr;
    repaired = RepairSaveLeftovers(file.c_str());
    secondSaved = SaveFileAtomic(file.c_str(), "second", 6);
    secondError = LastSaveError();
    midway = ReadBytes(file);
  };
  const bool saved = SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size());
  ASSERT_TRUE(pinned);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(repaired);
  EXPECT_FALSE(secondSaved);
  EXPECT_TRUE(secondError == EAGAIN || secondError == EACCES) << secondError;
  EXPECT_EQ(midway, oldBytes);
  EXPECT_EQ(ReadBytes(file), newBytes);
  EXPECT_TRUE(Journals().empty());
}

// A replace's new file is made exclusively, never through a link, readable
// by the saver alone, and has the old file's mode before its first byte.
TEST_F(PosixFaultTest, TheNewFileIsTheSaversAloneUntilItHasItsMode) {
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  mode_t atFirstByte = 0;
  fakes::beforeChange = [&](int) {
    struct stat st;
    if (!atFirstByte && fakes::lastNewFile[0] && stat(fakes::lastNewFile, &st) == 0 && st.st_size == 0 &&
        (st.st_mode & 07777) != 0600) {
      atFirstByte = st.st_mode & 07777;
    }
  };
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  fakes::beforeChange = nullptr;
  EXPECT_EQ(fakes::lastNewFileMode, 0600u);
  EXPECT_EQ(fakes::lastNewFileFlags & (O_CREAT | O_EXCL | O_NOFOLLOW), O_CREAT | O_EXCL | O_NOFOLLOW);
  EXPECT_EQ(atFirstByte, 0640u);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(file), "new");
}

// A file made under the name while a save creates it is not replaced: the
// save fails, and its new file goes.
TEST_F(PosixFaultTest, ANewFileNeverTakesThePlaceOfOneMadeMeanwhile) {
  unlink(file.c_str());
  bool made = false;
  fakes::beforeChange = [&](int) {
    struct stat st;
    if (!made && fakes::lastNewFile[0] && stat(fakes::lastNewFile, &st) == 0 && st.st_size == 3) {
      made = true;
      WriteBytes(file, "another program's");
    }
  };
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  fakes::beforeChange = nullptr;
  EXPECT_TRUE(made);
  EXPECT_EQ(LastSaveError(), uint32_t{EEXIST});
  EXPECT_EQ(ReadBytes(file), "another program's");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

// Nothing to write, nothing written: a save of the bytes the file holds
// makes no call that changes a file, whichever way it would take, and a
// file the saver may not write that holds them is saved; one that would
// change is refused.
TEST_F(PosixFaultTest, ASaveThatChangesNothingWritesNothing) {
  for (bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "in place" : "replaced");
    WriteBytes(file, "same");
    if (hardLinked) {
      ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
    }
    const ino_t before = InodeOf(file);
    fakes::killAfter = 0;
    EXPECT_TRUE(SaveFileAtomic(file.c_str(), "same", 4));
    EXPECT_EQ(fakes::changes, 0);
    fakes::Clear();
    EXPECT_EQ(InodeOf(file), before);
    unlink(dir.Path("second.cfg").c_str());
  }
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "same", 4));
  EXPECT_EQ(LastSaveError(), 0u);
  for (const std::string& other : {std::string("samE"), std::string("sam"), std::string("same, longer")}) {
    EXPECT_FALSE(SaveFileAtomic(file.c_str(), other.data(), other.size()));
    EXPECT_EQ(LastSaveError(), uint32_t{EACCES});
  }
  EXPECT_EQ(ReadBytes(file), "same");
  EXPECT_TRUE(Journals().empty());
}

// Memory running out at any one allocation, for good or for that one only:
// the lines and the store either do the whole job or say they failed, and
// a failed flush leaves the file as it was. The sanitizer reports a leak on
// any path.
TEST_F(PosixFaultTest, MemoryRunningOutAtAnyAllocation) {
  const std::string expected = "[S]\r\nC=3\r\nA=9\r\nB=2\r\n";
  for (bool recovers : {false, true}) {
    for (bool changedOnDisk : {false, true}) {
      for (long n = 0;; ++n) {
        SCOPED_TRACE(::testing::Message() << (recovers ? "that one only, " : "")
                                          << (changedOnDisk ? "changed on disk, " : "") << "allocation " << n);
        const std::string before = changedOnDisk ? kText + "; added\r\n" : kText;
        WriteBytes(file, kText);
        CfgReset();
        fakes::allocationsFailed = 0;
        fakes::allocationRecovers = recovers;
        fakes::allocationsLeft = n;
        // A write first: its lookup makes the first room for names.
        EXPECT_EQ(CfgWriteString("S", "A", "9", file.c_str()), 1);
        EXPECT_EQ(CfgWriteString("S", "C", "3", file.c_str()), 1);
        CfgReadInt("S", "A", 0, file.c_str());
        EXPECT_EQ(CfgWriteString("T", "K", "1", file.c_str()), 1);
        const long left = fakes::allocationsLeft;
        fakes::allocationsLeft = -1;
        if (changedOnDisk) WriteBytes(file, before);
        fakes::allocationsLeft = left;
        const bool flushed = CfgFlush();
        const bool faulted = fakes::allocationsFailed > 0;
        fakes::allocationsLeft = -1;
        const std::string after = expected + (changedOnDisk ? "; added\r\n" : "") + "[T]\r\nK=1\r\n";
        EXPECT_EQ(ReadBytes(file), flushed ? after : before);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
        if (!faulted) {
          EXPECT_TRUE(flushed);
          break;
        }
      }
    }
  }
}

TEST(LinesOutOfMemory, EachCallFailsWholeOrNotAtAll) {
  const std::string text = "[S]\r\nA=1\r\n\r\nB";
  for (long n = 0;; ++n) {
    SCOPED_TRACE(::testing::Message() << "allocation " << n);
    fakes::allocationsLeft = n;
    CfgLine* head = CfgParseLines(text.data(), text.size());
    CfgLine* inserted = head ? CfgInsertLine(head, head, "X=1") : nullptr;
    const bool set = head && CfgSetLineText(head, head, "[T]");
    char* joined = head ? CfgJoinLines(head, nullptr) : nullptr;
    const bool faulted = fakes::allocationsLeft == 0;
    fakes::allocationsLeft = -1;
    if (head) {
      std::string expected = std::string(set ? "[T]" : "[S]") + "\r\n" + (inserted ? "X=1\r\n" : "") +
                             "A=1\r\n\r\nB\r\n";
      char* now = CfgJoinLines(head, nullptr);
      EXPECT_EQ(now, expected);
      if (joined) {
        EXPECT_EQ(std::string(joined), expected);
      }
      FreeBlock(now);
    }
    FreeBlock(joined);
    CfgFreeList(head);
    if (!faulted) break;
  }
}

}  // namespace
