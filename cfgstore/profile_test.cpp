/*
 * Runs the profile cache against real files in a temporary folder, checking both what lookups
 * return and the exact bytes a flush leaves behind. A typical test puts bytes on disk, reads or
 * writes through the cache, flushes, and compares the file and its folder. The first read or write
 * of a path loads it, so a test that changes the file afterwards plays another program at work
 * between load and flush. The cache is one global shared by the tests: the fixture resets it
 * before each test and empties it afterwards. Tables of rows reuse one path, relying on the flush
 * in each round to force a fresh load in the next.
 */
#include "cfgstore/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgstore/file_access.h"
#include "cfgstore/test_files.h"

namespace {

// The arguments of one CfgWriteString call. The pointers are not owned, so a string built at run
// time must outlive the row that names it.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// One lookup and its result. A row whose default equals the expected number shows that the key
// gave no value; a row where they differ shows that a value was found.
struct Read {
  const char* section;
  const char* key;
  int defaultValue;
  int expected;
};

// Gives a test its own folder and an empty cache. The order in TearDown matters: lines and writes
// are dropped before the flush, so the flush has nothing to save.
class ProfileTest : public ::testing::Test {
 protected:
  // Clears the global without freeing, which loses nothing because the previous test's TearDown
  // has already released the cache.
  void SetUp() override { CfgReset(); }
  void TearDown() override {
    // A test that sets a write fault does not undo it, so it is undone here, before it can reach
    // the next test.
    SetWriteFaultForTest(-1);
    CfgFreeLines();  // drop whatever a failed test left, unwritten
    // With no lines left this saves nothing; it releases the cached path, which CfgFreeLines
    // keeps.
    CfgFlush();
  }

  const char* path() const { return file.c_str(); }

  // CfgWriteString returns 1 even when memory runs out or the file was unreadable, so this check
  // fixes the return value and says nothing of the write's success. That shows in later reads and
  // in the flush.
  void Apply(const std::vector<Write>& writes) {
    for (const Write& w : writes) EXPECT_EQ(CfgWriteString(w.section, w.key, w.value, path()), 1);
  }

  void ExpectReads(const std::vector<Read>& reads) {
    for (const Read& r : reads) {
      SCOPED_TRACE(::testing::Message() << "[" << r.section << "] " << r.key);
      EXPECT_EQ(CfgReadInt(r.section, r.key, r.defaultValue, path()), r.expected);
    }
  }

  // The folder holds the file with exactly these bytes and nothing else.
  void ExpectFile(const std::string& bytes) {
    EXPECT_EQ(ReadBytes(file), bytes);
    // A temporary file left behind by a save would show up as a second entry.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
  }

  // Must stay above file, whose initialiser calls dir.Path: members are initialised in the order
  // they are declared.
  TempDir dir;
  std::string file = dir.Path("plix.cfg");
};

// WINDOW_STATUS occurs twice. DUP gives 1, the first line in file order, while LATE is found only
// in the second occurrence. An empty value falls back to the default, and quotes let a key hold an
// '=', so "A=B" has the value 4.
TEST_F(ProfileTest, ReadsFollowSectionsKeysAndValues) {
  WriteBytes(file,
             "KEY0=7\r\n"
             "[ window_status ]\r\n"
             "Window_Mode = 1\r\n"
             "SOUND_QUALITY=\r\n"
             "DUP=1\r\n"
             "DUP=2\r\n"
             "HEX=0x1F\r\n"
             "NEG=-3\r\n"
             "\"A=B\"=4\r\n"
             "\"Q=6\r\n"
             "NOEQ\r\n"
             "\r\n"
             "[OTHER]\r\n"
             "X=9\r\n"
             "[WINDOW_STATUS]\r\n"
             "LATE=5\r\n"
             "DUP=3\r\n");
  ExpectReads({
      {"WINDOW_STATUS", "WINDOW_MODE", -1, 1},
      {"WINDOW_STATUS", "SOUND_QUALITY", 42, 42},
      {"WINDOW_STATUS", "DUP", -1, 1},
      {"WINDOW_STATUS", "HEX", -1, 31},
      {"WINDOW_STATUS", "NEG", 0, -3},
      {"WINDOW_STATUS", "A=B", -1, 4},
      {"WINDOW_STATUS", "Q=6", 8, 8},  // the quote never closes: a key without a value
      {"WINDOW_STATUS", "NOEQ", 8, 8},
      {"WINDOW_STATUS", "LATE", -1, 5},
      {"WINDOW_STATUS", "KEY0", -1, -1},
      {"", "KEY0", -1, 7},
      {"", "WINDOW_MODE", -1, -1},
      {"OTHER", "X", -1, 9},
      {"OTHER", "WINDOW_MODE", -1, -1},
      {"MISSING", "X", 6, 6},
  });
  EXPECT_FALSE(CfgReadFailed());
}

// Lines end at CR LF alone, so "[S]\nA=1" is a single header line named S. A missing key goes
// directly below its header, which is why writing K1, K2, K3 leaves them in the order K3, K2, K1.
TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
  // Declared outside the table because its last row keeps pointers into these strings.
  const std::string longSection(3000, 'S'), longKey(2000, 'K'), longValue(5000, 'v');
  struct Row {
    const char* name;
    std::string before;  // written first unless the row says missing
    bool missing;
    std::vector<Write> writes;
    std::string after;
  } rows[] = {
      {"an existing key keeps every other byte, in the caller's case",
       "; head\r\n[ s ]\r\n  key = 1\r\n; note=x\r\n\r\nOTHER=2\r\n[T]\r\nkey=3\r\n", false,
       {{"S", "Key", "5"}},
       "; head\r\n[ s ]\r\nKey=5\r\n; note=x\r\n\r\nOTHER=2\r\n[T]\r\nkey=3\r\n"},
      {"a missing section goes last, its keys newest first", "[A]\r\nX=1", false,
       {{"S", "K1", "1"}, {"S", "K2", "2"}, {"S", "K3", "3"}},
       "[A]\r\nX=1\r\n[S]\r\nK3=3\r\nK2=2\r\nK1=1\r\n"},
      {"a missing key goes directly below the header", "[S]\r\nA=1\r\n[T]\r\n", false,
       {{"S", "B", "2"}}, "[S]\r\nB=2\r\nA=1\r\n[T]\r\n"},
      {"only the first of a duplicated key changes", "[S]\r\nA=1\r\nA=2\r\n", false,
       {{"S", "A", "9"}}, "[S]\r\nA=9\r\nA=2\r\n"},
      {"a second occurrence of the section is left alone", "[S]\r\nA=1\r\n[T]\r\n[S]\r\nB=2\r\n",
       false, {{"S", "B", "3"}}, "[S]\r\nB=3\r\nA=1\r\n[T]\r\n[S]\r\nB=2\r\n"},
      {"lone CR and LF stay inside their lines", "[S]\nA=1\r\nB=2\rC=3\r\nD=\n4", false,
       {{"S", "B", "9"}}, "[S]\nA=1\r\nB=9\r\nD=\n4\r\n"},
      {"the value is kept as given", "[S]\r\n", false, {{"S", "K", " 1 \x83\x5c"}},
       "[S]\r\nK= 1 \x83\x5c\r\n"},
      {"the same key twice keeps the last value", "", false, {{"S", "K", "1"}, {"s", "k", "2"}},
       "[S]\r\nk=2\r\n"},
      {"an empty file is built from nothing", "", false, {{"S", "K", "1"}}, "[S]\r\nK=1\r\n"},
      {"a missing file is created", "", true, {{"S", "K", "1"}}, "[S]\r\nK=1\r\n"},
      {"names longer than any buffer", "", true,
       {{longSection.c_str(), longKey.c_str(), longValue.c_str()}},
       "[" + longSection + "]\r\n" + longKey + "=" + longValue + "\r\n"},
  };
  // The flush at the end of a round empties the cache; without it the next row would still see the
  // previous row's lines, the path being the same.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's result, so a row marked missing really starts without a file.
    fs::remove(fs::u8path(file));
    if (!row.missing) WriteBytes(file, row.before);
    Apply(row.writes);
    for (const Write& w : row.writes) {  // found, so the default plays no part
      // A key that was not found would give -1 from the first call and -2 from the second.
      EXPECT_EQ(CfgReadInt(w.section, w.key, -1, path()), CfgReadInt(w.section, w.key, -2, path()));
    }
    EXPECT_TRUE(CfgFlush());
    ExpectFile(row.after);
  }
}

// Lookups see a write at once, hexadecimal 0x10 as 16 included, while the file keeps its old bytes
// because no flush has run.
TEST_F(ProfileTest, AWrittenValueIsReadBackFromMemory) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  CfgWriteString("S", "A", "0x10", path());
  CfgWriteString("NEW", "B", "-4", path());
  EXPECT_EQ(CfgReadInt("s", "a", -1, path()), 16);
  EXPECT_EQ(CfgReadInt("NEW", "B", -1, path()), -4);
  EXPECT_EQ(ReadBytes(file), "[S]\r\nA=1\r\n");
}

// The engine would read a written line starting with '[' as a header, and
// so do later lookups.
TEST_F(ProfileTest, AWrittenLineStartingWithABracketOpensASection) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  // The new line "[X=5" lands directly below [S] and starts with a bracket, so it counts as a
  // header. With no closing bracket its name runs to the end, "X=5", and A=1 now falls in that
  // section.
  CfgWriteString("S", "[X", "5", path());
  ExpectReads({{"S", "A", -1, -1}, {"X=5", "A", -1, 1}});
  EXPECT_TRUE(CfgFlush());
  ExpectFile("[S]\r\n[X=5\r\nA=1\r\n");
}

TEST_F(ProfileTest, AnotherPathDropsTheCacheUnwritten) {
  std::string other = dir.Path("other.cfg");
  WriteBytes(file, "[S]\r\nA=1\r\n");
  WriteBytes(other, "[S]\r\nA=2\r\n");
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 1);
  CfgWriteString("S", "A", "5", path());
  // Naming the other path discards the pending A=5, so the next read of the first path loads it
  // again and finds 1.
  EXPECT_EQ(CfgReadInt("S", "A", -1, other.c_str()), 2);
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 1);
  EXPECT_TRUE(CfgFlush());
  EXPECT_EQ(ReadBytes(file), "[S]\r\nA=1\r\n");
}

TEST_F(ProfileTest, ThePathComparesWithoutAsciiCase) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  CfgWriteString("S", "A", "5", path());
  std::string upper = dir.Path("PLIX.CFG");
  // The disk still holds A=1, or has no file of this spelling where names are case-sensitive, so 5
  // can only come from the cache.
  EXPECT_EQ(CfgReadInt("S", "A", -1, upper.c_str()), 5);
}

// A flush saves the cached lines even with no writes, provided the file still matches the load.
// The lone LF stays inside its line; the last line gains the CR LF it lacked.
TEST_F(ProfileTest, AFlushWithoutWritesNormalisesLineEnds) {
  WriteBytes(file, "[S]\nA=1\r\nB=2");
  EXPECT_EQ(CfgReadInt("S", "B", -1, path()), 2);
  EXPECT_TRUE(CfgFlush());
  ExpectFile("[S]\nA=1\r\nB=2\r\n");
}

// Both cases load no lines, and a flush without lines returns true before it reaches the save. A
// missing file also does not count as a failed read.
TEST_F(ProfileTest, NothingToWriteLeavesEmptyAndMissingFilesAlone) {
  WriteBytes(file, "");
  EXPECT_EQ(CfgReadInt("S", "A", 3, path()), 3);
  EXPECT_TRUE(CfgFlush());
  ExpectFile("");

  fs::remove(fs::u8path(file));
  EXPECT_EQ(CfgReadInt("S", "A", 3, path()), 3);
  EXPECT_FALSE(CfgReadFailed());
  EXPECT_TRUE(CfgFlush());
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_TRUE(CfgFlush());  // an empty cache
}

TEST_F(ProfileTest, AFlushEmptiesTheCache) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 1);
  EXPECT_TRUE(CfgFlush());
  // Changed behind the cache: a cache that survived the flush would still answer 1.
  WriteBytes(file, "[S]\r\nA=2\r\n");
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 2);
}

// Files that exist but cannot be read are never replaced.
TEST_F(ProfileTest, AFolderOfThatNameIsUnreadableAndKept) {
  fs::create_directory(fs::u8path(file));
  EXPECT_EQ(CfgReadInt("S", "A", 4, path()), 4);
  EXPECT_TRUE(CfgReadFailed());
  // The return value gives no hint that the file is unreadable; callers learn that from
  // CfgReadFailed or from the flush.
  EXPECT_EQ(CfgWriteString("S", "A", "1", path()), 1);
  EXPECT_EQ(CfgReadInt("S", "A", 4, path()), 1);  // writes still go to memory
  EXPECT_FALSE(CfgFlush());
  // A failed flush empties the cache too, and the record of the failed read goes with it.
  EXPECT_FALSE(CfgReadFailed());
  EXPECT_TRUE(fs::is_directory(fs::u8path(file)));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

TEST_F(ProfileTest, AFileHoldingANulIsUnreadableAndKept) {
  // The length is given because a string built from the literal alone would stop at the NUL: 8
  // bytes before it, the NUL, then 6 after it make 15.
  const std::string bytes("[S]\r\nA=1\0tail\r\n", 15);
  WriteBytes(file, bytes);
  EXPECT_EQ(CfgReadInt("S", "A", 4, path()), 4);
  EXPECT_TRUE(CfgReadFailed());
  CfgWriteString("S", "A", "2", path());
  EXPECT_FALSE(CfgFlush());
  ExpectFile(bytes);
}

// Being read-only does not hinder the load, so CfgReadFailed stays false and the refusal comes
// from the save.
TEST_F(ProfileTest, AReadOnlyFileIsReadButNotReplaced) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  MakeReadOnly(file);
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 1);
  EXPECT_FALSE(CfgReadFailed());
  CfgWriteString("S", "A", "2", path());
  EXPECT_FALSE(CfgFlush());
  ExpectFile("[S]\r\nA=1\r\n");
}

TEST_F(ProfileTest, AWriteFailingMidFlushLeavesTheOriginal) {
  // The padding brings the file to 200,012 bytes, well past the 100000 given to the fault below.
  std::string original = "[S]\r\nA=1\r\n" + std::string(200000, ';') + "\r\n";
  WriteBytes(file, original);
  CfgWriteString("S", "A", "2", path());
  SetWriteFaultForTest(100000);
  EXPECT_FALSE(CfgFlush());
  ExpectFile(original);
}

#ifdef _WIN32
// The failed read is remembered until the flush. The cache never saw the file's own lines, so
// saving it would leave just the written key, even though the file can be opened again.
TEST_F(ProfileTest, AFileHeldWithoutSharingAtLoadIsNeverReplaced) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CfgReadInt("S", "A", 4, path()), 4);
  EXPECT_TRUE(CfgReadFailed());
  CfgWriteString("S", "A", "2", path());
  CloseHandle(held);  // free again by the time of the flush
  EXPECT_FALSE(CfgFlush());
  ExpectFile("[S]\r\nA=1\r\n");
}

TEST_F(ProfileTest, AFileHeldWithoutSharingAtFlushIsNotReplaced) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  // This write loads the file, so the hold that follows meets the flush and not the load.
  CfgWriteString("S", "A", "2", path());
  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(CfgFlush());
  CloseHandle(held);
  ExpectFile("[S]\r\nA=1\r\n");
}
#endif

// Another program rewrote the file between load and flush.
TEST_F(ProfileTest, NoLostUpdate) {
  // One round: the bytes at load, the writes made in memory, and what another program leaves
  // before the flush. Deleting a file that has pending writes fails the flush, so that case has
  // its own test.
  struct Row {
    const char* name;
    const char* atLoad;  // null: missing
    std::vector<Write> writes;
    const char* onDisk;  // written before the flush; null: deleted
    const char* after;   // null: no file
  } rows[] = {
      {"unchanged: the cache is saved", "[S]\r\nA=1", {{"S", "A", "2"}}, "[S]\r\nA=1",
       "[S]\r\nA=2\r\n"},
      {"changed, nothing applied: the new file stands", "[S]\r\nA=1\r\n", {}, "[S]\nA=7",
       "[S]\nA=7"},
      {"changed: the writes are replayed onto it", "[S]\r\nA=1\r\n",
       {{"S", "A", "2"}, {"T", "B", "3"}, {"T", "B", "4"}},
       "[S]\r\nA=1\r\nC=9\r\n[U]\nZ=1", "[S]\r\nA=2\r\nC=9\r\n[U]\nZ=1\r\n[T]\r\nB=4\r\n"},
      {"same size, other bytes", "[S]\r\nA=1\r\n", {{"S", "B", "2"}}, "[S]\r\nA=7\r\n",
       "[S]\r\nB=2\r\nA=7\r\n"},
      {"CR LF turned into LF CR", "[S]\r\nA=1\r\n", {{"S", "B", "2"}}, "[S]\n\rA=1\r\n",
       "[S]\n\rA=1\r\nB=2\r\n"},
      {"deleted, nothing applied: stays deleted", "[S]\r\nA=1\r\n", {}, nullptr, nullptr},
      {"created after a missing load: replayed onto it", nullptr, {{"S", "A", "2"}},
       "; made elsewhere\r\n[S]\r\nA=1", "; made elsewhere\r\n[S]\r\nA=2\r\n"},
      {"emptied: replayed onto nothing", "[S]\r\nA=1\r\n", {{"S", "B", "2"}}, "",
       "[S]\r\nB=2\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(fs::u8path(file));
    if (row.atLoad) WriteBytes(file, row.atLoad);
    // Forces the load before the file is swapped. Rows without writes would otherwise reach the
    // flush with an empty cache and prove nothing.
    EXPECT_EQ(CfgReadInt("S", "A", -1, path()), row.atLoad ? 1 : -1);
    Apply(row.writes);
    fs::remove(fs::u8path(file));
    if (row.onDisk) WriteBytes(file, row.onDisk);
    // True in the row of the deleted file as well: with no writes to replay there is nothing to
    // save.
    EXPECT_TRUE(CfgFlush());
    if (row.after) {
      ExpectFile(row.after);
    } else {
      EXPECT_TRUE(dir.Entries().empty());
    }
  }
}

// The file existed at load and is gone at the flush, so the replay is refused. A file already
// missing at load would be created instead.
TEST_F(ProfileTest, AFileDeletedWhileOpenIsNotMadeAnew) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  CfgWriteString("S", "A", "2", path());
  fs::remove(fs::u8path(file));
  EXPECT_FALSE(CfgFlush());
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_F(ProfileTest, AChangeIsSeenByContentEvenWithTheOldTimeStamp) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  fs::file_time_type stamp = fs::last_write_time(fs::u8path(file));
  CfgWriteString("S", "B", "2", path());
  // The new bytes have the same length as the old, and the time stamp is put back below, so only
  // comparing the content can reveal the change.
  WriteBytes(file, "[S]\r\nA=3\r\n");
  fs::last_write_time(fs::u8path(file), stamp);
  EXPECT_TRUE(CfgFlush());
  ExpectFile("[S]\r\nB=2\r\nA=3\r\n");
}

TEST_F(ProfileTest, AChangeNearTheEndOfALargeFileIsSeen) {
  // Past many of the file layer's reads of 64 KiB, in which the flush
  // compares the file with its bytes at load.
  std::string original;
  // Headers of varying length, none named S, so the write to S adds a new section at the end.
  for (int i = 0; original.size() < 300000; ++i) original += "[L" + std::string(i % 97, 'x') + "]\r\n";
  WriteBytes(file, original);
  CfgWriteString("S", "B", "2", path());
  std::string changed = original;
  // Replaces the last header's closing bracket, the byte just before the final CR LF. The size
  // stays the same and the difference lies in the last bytes compared.
  changed[changed.size() - 3] = 'y';
  WriteBytes(file, changed);
  EXPECT_TRUE(CfgFlush());
  ExpectFile(changed + "[S]\r\nB=2\r\n");

  // The counterpart: the same large file left unchanged is saved straight from the cache, with the
  // same section added.
  WriteBytes(file, original);
  CfgWriteString("S", "B", "2", path());
  EXPECT_TRUE(CfgFlush());
  ExpectFile(original + "[S]\r\nB=2\r\n");
}

// The file layer reads in pieces of 64 KiB (the flush compares the file in
// them); each row puts the end of the first at a place in its text, after a
// comment line that fills the rest.
TEST_F(ProfileTest, LinesAcrossTheReadingChunksAreFoundAndKept) {
  // Must equal the file layer's read size; with another value the rows would still pass but no
  // longer put the boundary where their names say.
  const size_t kChunk = 64 * 1024;
  struct Row {
    const char* name;
    std::string text;
    size_t cut;  // bytes of text before the chunk's end
  } rows[] = {
      {"between a header's CR and LF", "[S]\r\nA=1\r\n", 4},
      {"just after a header's CR LF", "[S]\r\nA=1\r\n", 5},
      {"inside a header", "[S]\r\nA=1\r\n", 1},
      {"after a lone LF", "K=1\n\r\n[S]\r\nA=1\r\n", 4},
      {"after a lone CR", "K=1\r[S]\r\n[S]\r\nA=1\r\n", 4},
      {"before a lone LF", "K=1\n\r\n[S]\r\nA=1\r\n", 3},
      {"in a line of three chunks", "; " + std::string(2 * kChunk, 'y') + "\r\n[S]\r\nA=1\r\n", 1},
      {"before an empty line", "\r\n\r\n[S]\r\nA=1\r\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The filler line takes 2 + (kChunk - cut - 4) + 2 bytes, so row.text starts at kChunk - cut.
    // With a cut of 4, "[S]" and its CR end the first chunk and the LF opens the second.
    const std::string before = "; " + std::string(kChunk - row.cut - 4, 'c') + "\r\n" + row.text;
    ASSERT_EQ(before.compare(kChunk - row.cut, std::string::npos, row.text), 0);
    WriteBytes(file, before);
    ExpectReads({{"S", "A", -1, 1}});
    Apply({{"T", "B", "2"}});
    EXPECT_TRUE(CfgFlush());
    ExpectFile(before + "[T]\r\nB=2\r\n");
  }
}

// Sections of other names stay apart, whatever case a lookup names them in.
TEST_F(ProfileTest, SectionsOfOtherNamesStayApart) {
  WriteBytes(file, "[S0V8RS]\r\nK=1\r\n[SCVEIX]\r\nK=2\r\n[ZAZ]\r\nK=4\r\n");
  ExpectReads({{"SCVEIX", "K", -1, 2}, {"s0v8rs", "K", -1, 1}, {"zaz", "K", -1, 4}});
  // Changes the middle section, so a write that went to a neighbour would show as a changed K=1 or
  // K=4.
  Apply({{"SCVEIX", "K", "3"}});
  EXPECT_TRUE(CfgFlush());
  ExpectFile("[S0V8RS]\r\nK=1\r\n[SCVEIX]\r\nK=3\r\n[ZAZ]\r\nK=4\r\n");
}

TEST_F(ProfileTest, AFileChangedToUnreadableIsNotReplaced) {
  WriteBytes(file, "[S]\r\nA=1\r\n");
  CfgWriteString("S", "A", "2", path());
  // Ten bytes, the NUL being the eighth; the length is given so that the string does not end
  // there.
  const std::string now("[S]\r\nA=\0\r\n", 10);
  WriteBytes(file, now);
  // The bytes no longer match, so the flush loads the file again to replay the write, meets the
  // NUL and gives up.
  EXPECT_FALSE(CfgFlush());
  ExpectFile(now);

  // With nothing applied, the other program's bytes stand, as any change does.
  WriteBytes(file, "[S]\r\nA=1\r\n");
  EXPECT_EQ(CfgReadInt("S", "A", -1, path()), 1);
  WriteBytes(file, now);
  // With no writes to replay the flush returns before loading the file again, so the NUL is never
  // noticed and the result is true.
  EXPECT_TRUE(CfgFlush());
  ExpectFile(now);

  // A folder put in its place.
  WriteBytes(file, "[S]\r\nA=1\r\n");
  CfgWriteString("S", "A", "2", path());
  fs::remove(fs::u8path(file));
  fs::create_directory(fs::u8path(file));
  // A folder exists under that name, so this is a failed read and not a missing file.
  EXPECT_FALSE(CfgFlush());
  EXPECT_TRUE(fs::is_directory(fs::u8path(file)));
}

TEST_F(ProfileTest, FreedLinesAreNotWrittenOverTheFile) {
  WriteBytes(file, "[S]\r\nA=1\r\nB=1\r\n");
  CfgWriteString("S", "A", "2", path());
  // Forgets A=2 along with the lines but keeps the path, so the next read finds an empty cache and
  // does not load again.
  CfgFreeLines();
  EXPECT_EQ(CfgReadInt("S", "B", -1, path()), -1);
  CfgWriteString("S", "B", "3", path());
  // The kept bytes are gone as well, so the flush loads the file and replays B=3 onto it. A keeps
  // its 1 from disk.
  EXPECT_TRUE(CfgFlush());
  ExpectFile("[S]\r\nA=1\r\nB=3\r\n");

  // Missing at load: freeing forgets that, and the file is still not made.
  fs::remove(fs::u8path(file));
  CfgWriteString("S", "A", "2", path());
  // Also clears the note that the file was missing at load. The flush then treats it as one
  // deleted meanwhile and refuses to create it.
  CfgFreeLines();
  CfgWriteString("S", "B", "3", path());
  EXPECT_FALSE(CfgFlush());
  EXPECT_TRUE(dir.Entries().empty());
}

// A 10 MB file of 100,000 lines: 100 sections of 500 keys and 500 comments.
std::string LargeFile(bool edited) {
  std::string text;
  // 11 MiB, slightly more than the finished text needs, so the string does not have to grow while
  // it is built.
  text.reserve(11 << 20);
  for (int s = 0; s < 100; ++s) {
    std::string section = std::to_string(s);
    text += "[SECTION_" + section + "]\r\n";
    // Directly below the header, where a write puts a missing key.
    if (edited && s == 99) text += "NEW_KEY=1\r\n";
    for (int k = 0; k < 500; ++k) {
      // Section times 1000 plus key gives a different number for each key, as k stays below 500:
      // section 50, key 250 holds 50250 until the edit makes it 7.
      std::string value = edited && s == 50 && k == 250 ? "7" : std::to_string(s * 1000 + k);
      text += "KEY_" + std::to_string(k) + "=" + value + "\r\n";
      text += "; " + std::string(200, static_cast<char>('a' + k % 26)) + "\r\n";
    }
    // Done for both versions, so the edited text below must first add the break that a save puts
    // after the last line.
    if (s == 99) text.resize(text.size() - 2);  // no final break
  }
  if (edited) text += "\r\n[NEW_SECTION]\r\nK=2\r\n";
  return text;
}

TEST_F(ProfileTest, ATenMegabyteFileChangesOnlyItsEditedLines) {
  std::string original = LargeFile(false);
  ASSERT_GT(original.size(), 10u << 20);
  WriteBytes(file, original);
  // The last key of the last section, 99 * 1000 + 499, is reached only by walking nearly the whole
  // file.
  ExpectReads({{"SECTION_99", "KEY_499", -1, 99499}, {"SECTION_0", "KEY_0", -1, 0}});
  Apply({{"SECTION_50", "KEY_250", "7"}, {"SECTION_99", "NEW_KEY", "1"}, {"NEW_SECTION", "K", "2"}});
  ExpectReads({{"SECTION_50", "KEY_250", -1, 7}, {"SECTION_50", "KEY_251", -1, 50251}});
  EXPECT_TRUE(CfgFlush());
  std::string after = ReadBytes(file);
  // Compared with == inside EXPECT_TRUE so that a failure does not print two texts of 10 MB.
  EXPECT_TRUE(after == LargeFile(true)) << "the saved file differs";
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

// Two results are easy to misread. In the row of lone CR and LF bytes, A's value is the five bytes
// 1, CR, B, =, 2, and 10002 has a zero for each of the three that are not digits. A header cut off
// after a lead byte is still a header, but its name is not S, so S is added as a new section.
TEST_F(ProfileTest, OddFilesLoadApplyAndFlush) {
  const std::string megabyte(1 << 20, 'm');
  struct Row {
    const char* name;
    std::string before;
    std::vector<Read> reads;
    std::vector<Write> writes;
    std::string after;
  } rows[] = {
      {"a single 1 MB line", "[S]\r\n" + megabyte + "=1\r\nJ=1", {{"S", "J", -1, 1}},
       {{"S", "J", "2"}}, "[S]\r\n" + megabyte + "=1\r\nJ=2\r\n"},
      {"a 1 MB header", "[" + megabyte + "]\r\nJ=1\r\n", {{megabyte.c_str(), "J", -1, 1}},
       {{megabyte.c_str(), "J", "3"}}, "[" + megabyte + "]\r\nJ=3\r\n"},
      {"lone CR and LF bytes", "\r[S]\n\r\n[S]\r\nA=1\rB=2\r\n\n\r\r", {{"S", "A", -1, 10002}},
       {{"S", "A", "3"}}, "\r[S]\n\r\n[S]\r\nA=3\r\n\n\r\r\r\n"},
      {"a lead byte as the last byte", "[S]\r\nK\x83=5\r\nK=1\r\nNAME=\x83",
       {{"S", "K", -1, 1}}, {{"S", "K", "2"}}, "[S]\r\nK\x83=5\r\nK=2\r\nNAME=\x83\r\n"},
      {"a lead byte ending a header", "[S\x83", {{"S", "K", -1, -1}}, {{"S", "K", "2"}},
       "[S\x83\r\n[S]\r\nK=2\r\n"},
      {"no final line break", "[S]\r\nK=1", {{"S", "K", -1, 1}}, {{"T", "K", "2"}},
       "[S]\r\nK=1\r\n[T]\r\nK=2\r\n"},
      {"one byte", "x", {{"", "x", -1, -1}}, {{"T", "K", "2"}}, "x\r\n[T]\r\nK=2\r\n"},
      // The engine reads bytes, so a header after a BOM is no header to it either.
      {"a UTF-8 BOM before the first header", "\xef\xbb\xbf[WINDOW_STATUS]\r\nWINDOW_MODE=1\r\n",
       {{"WINDOW_STATUS", "WINDOW_MODE", -1, -1}, {"", "WINDOW_MODE", -1, 1}},
       {{"WINDOW_STATUS", "WINDOW_MODE", "3"}},
       "\xef\xbb\xbf[WINDOW_STATUS]\r\nWINDOW_MODE=1\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(file, row.before);
    ExpectReads(row.reads);
    Apply(row.writes);
    EXPECT_TRUE(CfgFlush());
    ExpectFile(row.after);
  }
}

// --- a load that fails far into the file -------------------------------------

// The lines before a byte that fails the load (a NUL far into the file) are
// dropped: reads give their defaults, as for any file that cannot be read.
TEST_F(ProfileTest, LinesBeforeANulFarIntoTheFileAreNotRead) {
  // The NUL sits at offset 200,010, in the fourth piece of 64 KiB, long after the line A=1.
  const std::string bytes = "[S]\r\nA=1\r\n" + std::string(200000, 'x') + std::string(1, '\0') + "\r\n";
  WriteBytes(file, bytes);
  EXPECT_EQ(CfgReadInt("S", "A", 4, path()), 4);
  EXPECT_TRUE(CfgReadFailed());
  // Fails although nothing was written: a read that failed at load is checked before the flush
  // asks whether there are writes.
  EXPECT_FALSE(CfgFlush());
  ExpectFile(bytes);
}

// A flush without writes normalises a file past its first 64 KiB as well:
// the comparison that finds it unchanged on disk reads the whole of it.
TEST_F(ProfileTest, AFlushWithoutWritesNormalisesALargeFileToo) {
  const std::string bytes = "[S]\r\nA=1\r\n" + std::string(200000, 'x');
  WriteBytes(file, bytes);
  EXPECT_EQ(CfgReadInt("S", "A", 0, path()), 1);
  // Without writes the save happens only if the comparison succeeds. A mismatch would also return
  // true but leave the file without its final CR LF, so the bytes checked next are what matters.
  EXPECT_TRUE(CfgFlush());
  ExpectFile(bytes + "\r\n");
}

// A file that starts with a lone LF and holds no CR LF is one line, kept
// as it is.
TEST_F(ProfileTest, AFileOfOneLineStartingWithALoneLf) {
  // The line starts with LF and not with a bracket, so it belongs to the section "" and the new
  // section follows it.
  WriteBytes(file, "\nK=1");
  Apply({{"T", "K", "2"}});
  EXPECT_TRUE(CfgFlush());
  ExpectFile("\nK=1\r\n[T]\r\nK=2\r\n");
}

}  // namespace
