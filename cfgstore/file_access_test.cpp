#include "cfgstore/file_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cfgstore/posix/state_folder_for_tests.h"
#endif

#include "cfgstore/test_files.h"

#ifdef _WIN32
#include <sddl.h>
#endif

namespace {

std::string FileIdentity(const std::string& path);

// Every entry below the folder, links not followed, sorted.
std::vector<std::string> AllEntriesBelow(const TempDir& dir) {
  std::vector<std::string> names;
  const fs::path root = fs::u8path(dir.Path(""));
  for (auto& entry : fs::recursive_directory_iterator(root))
    names.push_back(entry.path().lexically_relative(root).generic_u8string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
// The folder of a file as the save sees it: its final path, with a
// backslash at the end.
std::wstring FolderOf(const std::string& path) {
  HANDLE file = CreateFileW(fs::u8path(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  wchar_t final[1024] = L"";
  if (file != INVALID_HANDLE_VALUE) {
    GetFinalPathNameByHandleW(file, final, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
  }
  std::wstring name = std::wcsncmp(final, L"\\\\?\\", 4) == 0 ? final + 4 : final;
  return name.substr(0, name.find_last_of(L'\\') + 1);
}

// The user's own folder (%LOCALAPPDATA%) moved to folder while it lives.
class UserFolder {
 public:
  explicit UserFolder(const std::string& folder) : folder_(fs::u8path(folder)) {
    wchar_t old[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, MAX_PATH);
    had_ = n > 0 && n < MAX_PATH;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder_.c_str());
  }
  ~UserFolder() { SetEnvironmentVariableW(L"LOCALAPPDATA", had_ ? old_.c_str() : nullptr); }
  UserFolder(const UserFolder&) = delete;
  UserFolder& operator=(const UserFolder&) = delete;
  // The journals kept there.
  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    std::error_code error;
    for (auto& entry : fs::directory_iterator(folder_ / "plixcfg", error))
      names.push_back(entry.path().filename().u8string());
    return names;
  }
  fs::path Folder() const { return folder_ / "plixcfg"; }

 private:
  fs::path folder_;
  std::wstring old_;
  bool had_ = false;
};
#endif

class FileAccessTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string file = dir.Path("plix.cfg");
};

TEST_F(FileAccessTest, ExistenceAndSizeOfFilesFoldersAndMissingNames) {
  WriteBytes(file, "12345");
  fs::create_directory(fs::u8path(dir.Path("folder")));
  struct Row {
    std::string path;
    int exists;
    int64_t size;
  } rows[] = {
      {file, 1, 5},
      {dir.Path("folder"), 1, 0},
      {dir.Path("missing.cfg"), 0, -1},
      {dir.Path("plix*.cfg"), 0, -1},
      {dir.Path("plix.cf?"), 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FileExists(row.path.c_str()), row.exists);
    EXPECT_EQ(GetFileSizeByName(row.path.c_str()), row.size);
  }
}

TEST_F(FileAccessTest, ReadWholeFileGivesTheBytesAndATrailingNul) {
  std::string bytes("A\r\nB\n\x82\xa0\r", 9);
  WriteBytes(file, bytes);
  size_t size = 12345;
  char* block = ReadWholeFile(file.c_str(), &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(std::string(block, size), bytes);
  EXPECT_EQ(block[size], '\0');
  FreeBlock(block);

  block = ReadWholeFile(file.c_str(), nullptr);
  EXPECT_NE(block, nullptr);
  FreeBlock(block);
}

TEST_F(FileAccessTest, ReadWholeFileOfAnEmptyFileGivesAnEmptyBlock) {
  WriteBytes(file, "");
  size_t size = 99;
  char* block = ReadWholeFile(file.c_str(), &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(block[0], '\0');
  FreeBlock(block);
}

TEST_F(FileAccessTest, ReadWholeFileRefusesWhatIsNotAReadableFile) {
  fs::create_directory(fs::u8path(dir.Path("folder")));
  for (const std::string& path : {dir.Path("missing.cfg"), dir.Path("folder")}) {
    SCOPED_TRACE(path);
    size_t size = 77;
    EXPECT_EQ(ReadWholeFile(path.c_str(), &size), nullptr);
    EXPECT_EQ(size, 77u);
  }
  EXPECT_FALSE(fs::exists(fs::u8path(dir.Path("missing.cfg"))));
}

TEST_F(FileAccessTest, WriteFileDataModes) {
  struct Row {
    const char* name;
    const char* before;  // null: no file
    int seekMode;
    int64_t offset;
    int createMode;
    const char* after;
  } rows[] = {
      {"create truncates a longer file", "0123456789", 0, 0, 1, "abc"},
      {"append at the end", "0123", 2, 0, 0, "0123abc"},
      {"overwrite from the start", "0123456", 0, 2, 0, "01abc56"},
      {"move from the current position", "0123456", 1, 1, 0, "0abc456"},
      {"move back from the end", "0123456", 2, -2, 0, "01234abc"},
      {"an unknown seek mode stays at the start", "0123456", 7, 3, 0, "abc3456"},
      {"open creates a missing file", nullptr, 0, 0, 0, "abc"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(fs::u8path(file));
    if (row.before) WriteBytes(file, row.before);
    EXPECT_EQ(WriteFileData(file.c_str(), "abc", row.seekMode, row.offset, 3, row.createMode), 3u);
    EXPECT_EQ(ReadBytes(file), row.after);
  }
}

TEST_F(FileAccessTest, WriteFileDataIntoAFolderWritesNothing) {
  fs::create_directory(fs::u8path(dir.Path("folder")));
  EXPECT_EQ(WriteFileData(dir.Path("folder").c_str(), "abc", 0, 0, 3, 1), 0u);
}

class SaveTest : public FileAccessTest {
 protected:
  std::vector<std::string> AllEntries() const { return AllEntriesBelow(dir); }
  void ExpectUntouched(const std::string& bytes) {
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
  }
};

TEST_F(SaveTest, ReplacesAndCreatesFilesWithExactlyTheNewBytes) {
  std::string bytes("[S]\r\nK=\x83\x5c\r\n", 11);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), bytes.data(), bytes.size()));
  ExpectUntouched(bytes);
  WriteBytes(file, std::string(100000, 'x'));
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "ab", 2));
  ExpectUntouched("ab");
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "", 0));
  ExpectUntouched("");
}

TEST_F(SaveTest, AWriteFailingMidwayLeavesTheOriginal) {
  std::string original(300000, 'o');
  std::string replacement(300000, 'n');
  for (int64_t failAfter : {0, 1, 150000}) {
    SCOPED_TRACE(failAfter);
    WriteBytes(file, original);
    SetWriteFaultForTest(failAfter);
    EXPECT_FALSE(SaveFileAtomic(file.c_str(), replacement.data(), replacement.size()));
    ExpectUntouched(original);
  }
#ifndef _WIN32
  EXPECT_EQ(LastSaveError(), uint32_t{ENOSPC});
#endif
  // The seam disarms itself once it has fired.
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "ok", 2));
  ExpectUntouched("ok");
}

// Hands out its text in pieces of a few bytes.
struct Pieces {
  std::string text;
  size_t at = 0;
  size_t piece = 3;
};

size_t NextPiece(void* context, char* buffer, size_t capacity) {
  Pieces& p = *static_cast<Pieces*>(context);
  size_t n = std::min({p.piece, capacity, p.text.size() - p.at});
  std::memcpy(buffer, p.text.data() + p.at, n);
  p.at += n;
  return n;
}

TEST_F(SaveTest, SavesContentMadePieceByPiece) {
  WriteBytes(file, "old");
  Pieces pieces;
  pieces.text = std::string(100000, 'p') + "end";
  EXPECT_TRUE(SaveFileAtomicFrom(file.c_str(), NextPiece, &pieces));
  ExpectUntouched(pieces.text);

  Pieces failing;
  failing.text = "new content";
  SetWriteFaultForTest(4);
  EXPECT_FALSE(SaveFileAtomicFrom(file.c_str(), NextPiece, &failing));
  ExpectUntouched(pieces.text);
}

// What a save on condition must find: the bytes it collects, against those
// it expects.
struct Expected {
  std::string bytes;
  std::string found;
  static bool Sink(void* context, const char* data, size_t size) {
    static_cast<Expected*>(context)->found.append(data, size);
    return true;
  }
  static bool Same(void* context) {
    const Expected& e = *static_cast<Expected*>(context);
    return e.found == e.bytes;
  }
};

// It writes over the bytes it expects only, and says which it met; under
// Wine (Windows: with the fakes, both ways) it looks through the handle it
// then writes with.
TEST_F(SaveTest, ASaveOnConditionWritesOnlyOverTheBytesItExpects) {
  struct Row {
    const char* name;
    const char* onDisk;  // null: no file
    int result;
  } rows[] = {
      {"the bytes loaded", "old bytes", 1},
      {"other bytes", "new bytes", -1},
      {"the bytes loaded and more", "old bytes, and more", -1},
      {"an empty file", "", -1},
      {"no file", nullptr, -1},
  };
#ifdef _WIN32
  const int ways[] = {1, 0};
#else
  const int ways[] = {-1};
#endif
  for (int underWine : ways) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (underWine == 1 ? ", under Wine" : ""));
      fs::remove(fs::u8path(file));
      if (row.onDisk) WriteBytes(file, row.onDisk);
#ifdef _WIN32
      SetUnderWineForTest(underWine);
#endif
      Pieces pieces;
      pieces.text = "saved";
      Expected expected;
      expected.bytes = "old bytes";
      EXPECT_EQ(SaveFileAtomicIfUnchanged(file.c_str(), NextPiece, &pieces,
                                          {Expected::Sink, Expected::Same, &expected}),
                row.result);
#ifdef _WIN32
      SetUnderWineForTest(-1);
#endif
      if (row.onDisk) {
        ExpectUntouched(row.result == 1 ? "saved" : row.onDisk);
      } else {
        EXPECT_TRUE(dir.Entries().empty());
      }
      EXPECT_EQ(LastSaveError(), 0u);
    }
  }
  // A refusal is a failure, whatever the file holds: a folder of that
  // name, and a name no file can have.
  fs::create_directory(fs::u8path(file));
  for (const std::string& refused : {file, dir.Path("plix*.cfg")}) {
    SCOPED_TRACE(refused);
    Pieces pieces;
    Expected expected;
    EXPECT_EQ(SaveFileAtomicIfUnchanged(refused.c_str(), NextPiece, &pieces,
                                        {Expected::Sink, Expected::Same, &expected}),
              0);
    EXPECT_NE(LastSaveError(), 0u);
  }
}

TEST_F(SaveTest, WriteFileDataStopsAtTheWriteFault) {
  SetWriteFaultForTest(2);
  EXPECT_EQ(WriteFileData(file.c_str(), "abcdef", 0, 0, 6, 1), 2u);
  EXPECT_EQ(ReadBytes(file), "ab");
}

#ifdef _WIN32
// The one journal in the user's folder.
std::string OnlyJournal(const UserFolder& user) {
  const std::vector<std::string> journals = user.Journals();
  EXPECT_EQ(journals.size(), 1u);
  return journals.empty() ? std::string() : (user.Folder() / fs::u8path(journals[0])).u8string();
}

// The saving user's SID as SDDL text.
std::wstring UserSidText() {
  HANDLE token = nullptr;
  alignas(8) unsigned char user[128];
  DWORD needed = 0;
  wchar_t* text = nullptr;
  std::wstring sid;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
      GetTokenInformation(token, TokenUser, user, sizeof user, &needed) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &text)) {
    sid = text;
    LocalFree(text);
  }
  if (token) CloseHandle(token);
  return sid;
}

// Writes newBytes over the file's longer old bytes the way of Wine and
// kills the save at the step that leaves it cut short of its new end:
// torn, its journal left. False when no step does.
bool KillMidWrite(const std::string& path, const std::string& newBytes) {
  const std::string old = ReadBytes(path);
  bool torn = false;
  SetUnderWineForTest(1);
  for (int step = 0; step < 100 && !torn; ++step) {
    WriteBytes(path, old);
    SetKillAfterForTest(step);
    SaveFileAtomic(path.c_str(), newBytes.data(), newBytes.size());
    SetKillAfterForTest(-1);
    const std::string after = ReadBytes(path);
    torn = after != old && after != newBytes;
  }
  SetUnderWineForTest(-1);
  return torn;
}

const std::string kOldBytes = std::string(200000, 'o') + "\r\n";
const std::string kNewBytes = std::string(150000, 'n') + "\r\n";

// Names beside the file that earlier versions used, or that another user
// of the folder could plant: none is read, changed or removed, and none
// stops a save, whatever way it takes. With the file missing, a planted
// temporary file is not taken for it.
TEST_F(SaveTest, NothingBesideTheFileIsTouchedNorStopsASave) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  struct Planted {
    const char* name;
    const char* bytes;  // null: a folder
  } planted[] = {
      {"plix.cfg.journal", "PLIXJNL2, and what a journal of an earlier version holds"},
      {"plix.cfg.journal", ""},
      {"plix.cfg.journal", nullptr},
      {"plix.cfg.0123abcd.tmp", "someone else's"},
  };
  for (const Planted& plant : planted) {
    for (int underWine : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << plant.name << (plant.bytes ? "" : " (a folder)") << ", Wine " << underWine);
      const fs::path where = fs::u8path(dir.Path(plant.name));
      WriteBytes(file, "old");
      if (plant.bytes) {
        WriteBytes(where.u8string(), plant.bytes);
      } else {
        fs::create_directory(where);
      }
      SetUnderWineForTest(underWine);
      EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
      EXPECT_EQ(ReadBytes(file), "old");
      EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
      SetUnderWineForTest(-1);
      EXPECT_EQ(ReadBytes(file), "new");
      if (plant.bytes) {
        EXPECT_EQ(ReadBytes(where.u8string()), plant.bytes);
      } else {
        EXPECT_TRUE(fs::is_directory(where));
      }
      fs::remove(where);
      EXPECT_TRUE(ofUser.Journals().empty());
    }
  }
  fs::remove(fs::u8path(file));
  WriteBytes(dir.Path("plix.cfg.0123abcd.tmp"), "someone else's");
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_FALSE(fs::exists(fs::u8path(file)));
  EXPECT_EQ(ReadBytes(dir.Path("plix.cfg.0123abcd.tmp")), "someone else's");
}

// A kill mid-write leaves the journal in the user's folder, which only the
// saver may use: under Wine mode 0600 in a folder of 0700, whatever the
// group a setgid folder gives them. The next start rolls it back.
TEST_F(SaveTest, AJournalLeftByAKillIsTheSaversAlone) {
  const std::string user = dir.Path("user");
  fs::create_directory(fs::u8path(user));
  UserFolder ofUser(user);
  const std::wstring unix = UnixPath(fs::u8path(user));
  if (!unix.empty()) {
    ASSERT_EQ(RunUnixCommand(L"chgrp games '" + unix + L"' && chmod 2775 '" + unix + L"'"), 0);
  }
  WriteBytes(file, kOldBytes);
  ASSERT_TRUE(KillMidWrite(file, kNewBytes));
  const std::string journal = OnlyJournal(ofUser);
  ASSERT_TRUE(fs::exists(fs::u8path(journal))) << journal;
  if (unix.empty()) {
    const std::string dacl = DaclText(journal);
    EXPECT_EQ(dacl.rfind("D:P(A;;", 0), 0u) << dacl;
    EXPECT_EQ(std::count(dacl.begin(), dacl.end(), '('), 1) << dacl;
  } else {
    std::string modes;
    ASSERT_EQ(RunUnixCommand(L"stat -c '%a %G' '" + UnixPath(ofUser.Folder()) + L"' '" +
                                 UnixPath(fs::u8path(journal)) + L"'",
                             &modes),
              0);
    EXPECT_EQ(modes, "2700 games\n600 games\n");
  }
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), kOldBytes);
  EXPECT_TRUE(ofUser.Journals().empty());
}

// The user's folder an earlier version made with the default rights is
// given the saver's alone before a journal goes there.
TEST_F(SaveTest, AJournalFolderOthersMayUseIsMadeTheSaversAlone) {
  const std::string user = dir.Path("user");
  fs::create_directories(fs::u8path(user) / "plixcfg");
  UserFolder ofUser(user);
  const std::wstring unix = UnixPath(ofUser.Folder());
  if (!unix.empty()) {
    ASSERT_EQ(RunUnixCommand(L"chmod 755 '" + unix + L"'"), 0);
  } else {
    ASSERT_TRUE(SetDacl(ofUser.Folder().u8string(), L"D:(A;;FA;;;WD)"));
  }
  WriteBytes(file, kOldBytes);
  ASSERT_TRUE(KillMidWrite(file, kNewBytes));
  EXPECT_EQ(ofUser.Journals().size(), 1u);
  if (!unix.empty()) {
    std::string mode;
    ASSERT_EQ(RunUnixCommand(L"stat -c %a '" + unix + L"'", &mode), 0);
    EXPECT_EQ(mode, "700\n");
  } else {
    const std::string dacl = DaclText(ofUser.Folder().u8string());
    EXPECT_EQ(std::count(dacl.begin(), dacl.end(), '('), 1) << dacl;
  }
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), kOldBytes);
}

// A journal is rolled back only into the file it names by path and by
// identity: a second name of the file (a hard link) shares its identity,
// not its path.
TEST_F(SaveTest, AJournalIsRolledBackOnlyIntoTheFileItNames) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  const std::string other = dir.Path("other.cfg");
  WriteBytes(file, kOldBytes);
  fs::create_hard_link(fs::u8path(file), fs::u8path(other));
  ASSERT_TRUE(KillMidWrite(other, kNewBytes));
  const std::string torn = ReadBytes(file);
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), torn);
  EXPECT_EQ(ofUser.Journals().size(), 1u);
  EXPECT_TRUE(RepairSaveLeftovers(other.c_str()));
  EXPECT_EQ(ReadBytes(file), kOldBytes);
  EXPECT_TRUE(ofUser.Journals().empty());
}

// A journal others may read or change is not the saver's alone: it is
// neither rolled back nor removed. Given the saver's rights alone, it is.
TEST_F(SaveTest, AJournalOthersMayUseIsLeftAsItIs) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  WriteBytes(file, kOldBytes);
  ASSERT_TRUE(KillMidWrite(file, kNewBytes));
  const std::string torn = ReadBytes(file);
  const std::string journal = OnlyJournal(ofUser);
  ASSERT_TRUE(SetDacl(journal, L"D:(A;;FA;;;WD)"));
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), torn);
  EXPECT_TRUE(fs::exists(fs::u8path(journal)));
  ASSERT_TRUE(SetDacl(journal, (L"D:P(A;;FA;;;" + UserSidText() + L")").c_str()));
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), kOldBytes);
  EXPECT_TRUE(ofUser.Journals().empty());
}

// A journal cut short was cut before the file was touched: the next start
// removes it and keeps the file as it is.
TEST_F(SaveTest, AJournalCutShortIsRemoved) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  int cutShort = 0;
  for (int step = 0; step < 100; ++step) {
    SCOPED_TRACE(step);
    WriteBytes(file, kOldBytes);
    SetUnderWineForTest(1);
    SetKillAfterForTest(step);
    SaveFileAtomic(file.c_str(), kNewBytes.data(), kNewBytes.size());
    SetKillAfterForTest(-1);
    SetUnderWineForTest(-1);
    if (ReadBytes(file) != kOldBytes) break;
    if (ofUser.Journals().empty()) continue;
    ++cutShort;
    EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
    EXPECT_EQ(ReadBytes(file), kOldBytes);
    EXPECT_TRUE(ofUser.Journals().empty());
  }
  EXPECT_GT(cutShort, 0);
}

// Another copy of the tool saving the file (its lock held, from another
// Wine prefix, say): a save fails saying so and writes nothing, and the
// start-up repair leaves the live journal alone.
TEST_F(SaveTest, AFileAnotherCopyIsSavingIsLeftToIt) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  WriteBytes(file, kOldBytes);
  ASSERT_TRUE(KillMidWrite(file, kNewBytes));
  const std::string torn = ReadBytes(file);
  SetLockHeldForTest(true);
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), torn);
  SetUnderWineForTest(1);
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "x", 1));
  EXPECT_EQ(LastSaveError(), static_cast<uint32_t>(ERROR_LOCK_VIOLATION));
  // A save of the bytes the file holds meanwhile writes nothing, and so
  // is made.
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), torn.data(), torn.size()));
  SetUnderWineForTest(-1);
  SetLockHeldForTest(false);
  EXPECT_EQ(ReadBytes(file), torn);
  EXPECT_EQ(ofUser.Journals().size(), 1u);
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), kOldBytes);
}

// Nothing to write, nothing written: a save of the bytes the file holds
// changes nothing, whatever way it would take, and a read-only file
// holding them is saved; one that would change is refused.
TEST_F(SaveTest, ASaveThatChangesNothingWritesNothing) {
  fs::create_directory(fs::u8path(dir.Path("user")));
  UserFolder ofUser(dir.Path("user"));
  for (int underWine : {1, 0}) {
    SCOPED_TRACE(underWine);
    SetUnderWineForTest(underWine);
    WriteBytes(file, "old");
    EXPECT_TRUE(SaveFileAtomic(file.c_str(), "same", 4));
    SetKillAfterForTest(0);
    EXPECT_TRUE(SaveFileAtomic(file.c_str(), "same", 4));
    EXPECT_EQ(SetKillAfterForTest(-1), 0);
    SetUnderWineForTest(-1);
    EXPECT_EQ(ReadBytes(file), "same");
  }
  MakeReadOnly(file);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "same", 4));
  EXPECT_EQ(LastSaveError(), 0u);
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "samE", 4));
  EXPECT_EQ(LastSaveError(), static_cast<uint32_t>(ERROR_FILE_READ_ONLY));
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "sam", 3));
  EXPECT_EQ(ReadBytes(file), "same");
  fs::permissions(fs::u8path(file), fs::perms::owner_write, fs::perm_options::add);
}
#endif

TEST_F(SaveTest, RefusesAReadOnlyFile) {
  WriteBytes(file, "keep");
  MakeReadOnly(file);
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  ExpectUntouched("keep");
}

TEST_F(SaveTest, RefusesAFolderOfThatName) {
  fs::create_directory(fs::u8path(file));
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_TRUE(fs::is_directory(fs::u8path(file)));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plix.cfg"});
}

#ifndef _WIN32
// A save refused before any call of the system's (a name with a wildcard)
// names EIO, never the reason an earlier, unrelated call left in errno.
TEST_F(SaveTest, ARefusalWithoutASystemErrorNamesEio) {
  const std::string wild = dir.Path("plix*.cfg");
  Pieces pieces;
  errno = ENOENT;
  EXPECT_FALSE(SaveFileAtomic(wild.c_str(), "new", 3));
  EXPECT_EQ(LastSaveError(), uint32_t{EIO});
  errno = ENOENT;
  EXPECT_FALSE(SaveFileAtomicFrom(wild.c_str(), NextPiece, &pieces));
  EXPECT_EQ(LastSaveError(), uint32_t{EIO});
  EXPECT_TRUE(dir.Entries().empty());
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(LastSaveError(), 0u);
}
#endif

TEST_F(SaveTest, FailsCleanlyWhenTheFolderIsMissing) {
  std::string path = dir.Path("no-such-folder/plix.cfg");
  EXPECT_FALSE(SaveFileAtomic(path.c_str(), "new", 3));
  EXPECT_TRUE(dir.Entries().empty());
}

#ifdef _WIN32
TEST_F(SaveTest, KeepsHiddenAndSystemAttributes) {
  WriteBytes(file, "old");
  std::wstring wide = fs::u8path(file).wstring();
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), kept));
  if ((GetFileAttributesW(wide.c_str()) & kept) != kept) GTEST_SKIP() << "attributes not stored here";
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()) & kept, kept);
  ExpectUntouched("new");
}

TEST_F(SaveTest, MakeReadOnlySetsTheReadOnlyAttribute) {
  WriteBytes(file, "x");
  MakeReadOnly(file);
  EXPECT_TRUE(GetFileAttributesW(fs::u8path(file).c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(SaveTest, AFileHeldWithoutSharingIsNotReplaced) {
  WriteBytes(file, "held");
  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  CloseHandle(held);
  ExpectUntouched("held");
}

// Lets go of a held file when the store first waits for it: the store has
// then met the file held, and finds it free on its next attempt whatever the
// machine's speed.
class ReleaseOnFirstWait {
 public:
  explicit ReleaseOnFirstWait(HANDLE held) : held_(held) { SetRetryHookForTest(Release, this); }
  ~ReleaseOnFirstWait() {
    SetRetryHookForTest(nullptr, nullptr);
    if (waits_ == 0) CloseHandle(held_);
  }
  int Waits() const { return waits_; }

 private:
  static void Release(void* context) {
    auto& self = *static_cast<ReleaseOnFirstWait*>(context);
    if (self.waits_++ == 0) CloseHandle(self.held_);
  }
  HANDLE held_;
  int waits_ = 0;
};

TEST_F(SaveTest, AFileHeldForAMomentIsReplacedOnceFreed) {
  WriteBytes(file, "held");
  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ReleaseOnFirstWait release(held);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(release.Waits(), 1);
  ExpectUntouched("new");
}

// What a save keeps of the file: its rights (an installer's grant to
// Everyone, protected from the folder's), its creation time, its attributes.
TEST_F(SaveTest, KeepsAProtectedDacl) {
  WriteBytes(file, "old");
  ASSERT_TRUE(SetDacl(file, L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;WD)"));
  // As this platform stores it (Wine keeps the Unix mode it maps to).
  const std::string before = DaclText(file);
  ASSERT_NE(before.find("WD)"), std::string::npos) << before;
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(DaclText(file), before);
  ExpectUntouched("new");
}

TEST_F(SaveTest, KeepsTheCreationTime) {
  WriteBytes(file, "old");
  std::wstring wide = fs::u8path(file).wstring();
  auto creation = [&wide] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data);
    return (static_cast<uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
  };
  const uint64_t kPast = UINT64_C(126000000000000000);  // 2000-04-14
  FILETIME past = {static_cast<DWORD>(kPast), static_cast<DWORD>(kPast >> 32)};
  HANDLE h = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFileTime(h, &past, nullptr, nullptr);
  CloseHandle(h);
  if (creation() != kPast) GTEST_SKIP() << "no creation time stored here (Wine shows the inode change time)";
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(creation(), kPast);
  ExpectUntouched("new");
}

// A replace ReplaceFileW refuses falls back to in place: the file the
// user may write is saved, with its rights.
TEST_F(SaveTest, AReplaceThatFailsStillSavesWithTheOldRights) {
  struct Row {
    const char* name;
    ReplaceFault fault;
  } rows[] = {
      {"a held file, retried", ReplaceFault::kHeld},
      {"a refused replace, written in place", ReplaceFault::kRefused},
  };
  SetUnderWineForTest(0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(file, "old bytes");
    ASSERT_TRUE(SetDacl(file, L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1301bf;;;WD)"));
    const std::string rights = DaclText(file);
    SetReplaceFaultForTest(row.fault);
    EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
    SetReplaceFaultForTest(ReplaceFault::kNone);
    ExpectUntouched("new");
    EXPECT_EQ(DaclText(file), rights);
  }
  SetUnderWineForTest(-1);
}

TEST_F(SaveTest, RefusesALinkLeadingNowhere) {
  DanglingLink link(file, "missing.cfg");
  if (!link.Made()) GTEST_SKIP() << "no symbolic link can be made here";
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_FALSE(fs::exists(fs::u8path(dir.Path("missing.cfg"))));
  // Still the link: the name is taken, and nothing else is in the folder.
  HANDLE probe = CreateFileW(fs::u8path(file).c_str(), DELETE, 0, nullptr, CREATE_NEW,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  EXPECT_EQ(probe, INVALID_HANDLE_VALUE);
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  for (const std::string& name : dir.Entries()) EXPECT_EQ(name, "plix.cfg");
}

// Which way a save takes, seen in whether the file stays the same file:
// under Wine always in place; on Windows replaced, but in place for a file
// with a second name and for one whose folder allows no new file.
TEST_F(SaveTest, TheWayEachKindOfFileIsSaved) {
  struct Row {
    const char* name;
    int underWine;
    bool hardLinked;
    bool closedFolder;
    bool sameFile;
  } rows[] = {
      {"an ordinary file under Wine", 1, false, false, true},
      {"an ordinary file on Windows", 0, false, false, false},
      {"a hard-linked file on Windows", 0, true, false, true},
      {"a file in a closed folder on Windows", 0, false, true, true},
      {"a file in a closed folder under Wine", 1, false, true, true},
  };
  const std::string user = dir.Path("user");
  fs::create_directory(fs::u8path(user));
  UserFolder ofUser(user);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(fs::u8path(dir.Path("other.cfg")));
    WriteBytes(file, "old bytes, longer than the new");
    if (row.hardLinked) fs::create_hard_link(fs::u8path(file), fs::u8path(dir.Path("other.cfg")));
    const std::string before = FileIdentity(file);
    SetUnderWineForTest(row.underWine);
    if (row.closedFolder) SetClosedFolderForTest(FolderOf(file));
    EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
    SetClosedFolderForTest(L"");
    SetUnderWineForTest(-1);
    EXPECT_EQ(ReadBytes(file), "new");
    if (row.hardLinked) {
      EXPECT_EQ(ReadBytes(dir.Path("other.cfg")), "new");
    }
    EXPECT_EQ(FileIdentity(file) == before, row.sameFile);
    EXPECT_TRUE(ofUser.Journals().empty());
  }
}

// A kill at every step of a save: after the next start's repair the name
// holds the old or the new bytes whole and nothing else is left.
TEST_F(SaveTest, AKillAtAnyStepLeavesTheOldOrTheNewBytesAfterRepair) {
  struct Row {
    const char* name;
    int underWine;
    bool closedFolder;
  } rows[] = {
      {"in place", 1, false},
      {"in place, in a folder that allows no new file", 1, true},
      {"replaced", 0, false},
  };
  const std::string user = dir.Path("user");
  fs::create_directory(fs::u8path(user));
  UserFolder ofUser(user);
  const std::string oldBytes = std::string(200000, 'o') + "\r\n";
  const std::string newBytes = std::string(150000, 'n') + "\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int olds = 0, news = 0;
    for (int step = 0;; ++step) {
      SCOPED_TRACE(step);
      WriteBytes(file, oldBytes);
      SetUnderWineForTest(row.underWine);
      if (row.closedFolder) SetClosedFolderForTest(FolderOf(file));
      SetKillAfterForTest(step);
      const bool saved = SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size());
      const int made = SetKillAfterForTest(-1);
      EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
      SetClosedFolderForTest(L"");
      SetUnderWineForTest(-1);
      const std::string after = ReadBytes(file);
      EXPECT_TRUE(after == oldBytes || after == newBytes) << after.size() << " bytes";
      (after == oldBytes ? olds : news)++;
      std::vector<std::string> entries = dir.Entries();
      std::sort(entries.begin(), entries.end());
      EXPECT_EQ(entries, (std::vector<std::string>{"plix.cfg", "user"}));
      EXPECT_TRUE(ofUser.Journals().empty());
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

// A failure while writing in place (a full disk at any point) puts the old
// bytes back from the journal, removes it and names the reason.
TEST_F(SaveTest, AFullDiskInPlaceLeavesTheOldBytesAndSaysWhy) {
  const std::string oldBytes(100000, 'o');
  const std::string newBytes(120000, 'n');
  SetUnderWineForTest(1);
  for (int64_t budget : {int64_t{0}, int64_t{50000}, int64_t{100200}, int64_t{150000}}) {
    SCOPED_TRACE(budget);
    WriteBytes(file, oldBytes);
    SetWriteFaultForTest(budget);
    EXPECT_FALSE(SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size()));
    SetWriteFaultForTest(-1);
    EXPECT_EQ(LastSaveError(), static_cast<uint32_t>(ERROR_DISK_FULL));
    ExpectUntouched(oldBytes);
  }
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), newBytes.data(), newBytes.size()));
  EXPECT_EQ(LastSaveError(), 0u);
  SetUnderWineForTest(-1);
}

// With neither place for a journal, the file is not touched.
TEST_F(SaveTest, NoPlaceForAJournalLeavesTheFileUntouched) {
  WriteBytes(file, "old");
  UserFolder ofUser(dir.Path("missing/user"));
  SetUnderWineForTest(1);
  SetClosedFolderForTest(FolderOf(file));
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "new", 3));
  SetClosedFolderForTest(L"");
  SetUnderWineForTest(-1);
  EXPECT_NE(LastSaveError(), 0u);
  ExpectUntouched("old");
}

TEST_F(FileAccessTest, ReadingAFileHeldWithoutSharingFails) {
  WriteBytes(file, "held");
  HANDLE held = HoldWithoutSharing(file);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileExists(file.c_str()), 1);
  EXPECT_EQ(GetFileSizeByName(file.c_str()), 4);
  EXPECT_EQ(ReadWholeFile(file.c_str(), nullptr), nullptr);
  EXPECT_EQ(ReadFileChunks(file.c_str(), [](void*, const char*, size_t) { return true; }, nullptr), 0);
  CloseHandle(held);
}
#else
TEST_F(SaveTest, KeepsThePermissionBits) {
  WriteBytes(file, "old");
  fs::permissions(fs::u8path(file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "new", 3));
  EXPECT_EQ(fs::status(fs::u8path(file)).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ExpectUntouched("new");
}
#endif

// What a save keeps of the file it changes: the links leading to it, the
// other names of it, and a file in a folder that allows no new file.

// The identity of the file a path finally leads to: a rename gives a new
// one, a write in place keeps it.
std::string FileIdentity(const std::string& path) {
#ifdef _WIN32
  HANDLE file = CreateFileW(fs::u8path(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  bool ok = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return ok ? std::to_string(info.nFileIndexHigh) + ":" + std::to_string(info.nFileIndexLow) : "?";
#else
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "?";
#endif
}

// Rights are only checked for an unprivileged user: run as root, the call
// goes to a child process that drops to nobody first.
template <typename Call>
bool AsUnprivileged(Call call) {
#ifndef _WIN32
  if (geteuid() == 0) {
    pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      bool ok;
      {
        StateFolder ofNobody;
        ok = ofNobody.Ok() && call();
      }
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not drop to nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
#endif
  return call();
}

bool SaveAsUnprivileged(const std::string& path, const std::string& bytes) {
  return AsUnprivileged([&] { return SaveFileAtomic(path.c_str(), bytes.data(), bytes.size()); });
}

#ifndef _WIN32
// A folder the repair may pass through but not list: none of its leftovers
// is known, so nothing is changed, and that is no failure.
TEST(RepairTest, AFolderItMayNotListIsLeftAsItIs) {
  TempDir dir;
  const std::string folder = dir.Path("closed");
  fs::create_directory(fs::u8path(folder));
  const std::string file = folder + "/plix.cfg";
  WriteBytes(file, "current");
  WriteBytes(file + ".0123abcd.new", "left");
  chmod(folder.c_str(), 0333);
  EXPECT_TRUE(AsUnprivileged([&] { return RepairSaveLeftovers(file.c_str()); }));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadBytes(file), "current");
  EXPECT_EQ(ReadBytes(file + ".0123abcd.new"), "left");
}

// A file whose full path is longer than the system allows (named by a path
// relative to a folder deep down) cannot be resolved: the repair leaves its
// folder alone, whatever is in it.
TEST(RepairTest, AFileItCannotResolveIsLeftAlone) {
  TempDir dir;
  const fs::path before = fs::current_path();
  ASSERT_EQ(chdir(dir.Path("").c_str()), 0);
  const std::string step(200, 'd');
  const int kDepth = 25;  // 25 * 201 bytes, past PATH_MAX
  int depth = 0;
  while (depth < kDepth && mkdir(step.c_str(), 0755) == 0 && chdir(step.c_str()) == 0) ++depth;
  WriteBytes("plix.cfg", "current");
  WriteBytes(".0123abcd.new", "someone else's");
  const bool repaired = RepairSaveLeftovers("plix.cfg");
  const bool kept = fs::exists(".0123abcd.new");
  unlink("plix.cfg");
  unlink(".0123abcd.new");
  for (; depth > 0; --depth) {
    if (chdir("..") != 0 || rmdir(step.c_str()) != 0) break;
  }
  fs::current_path(before);
  EXPECT_EQ(depth, 0);
  EXPECT_TRUE(repaired);
  EXPECT_TRUE(kept);
}

#endif

constexpr char kOld[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n; a longer old text\r\n";
constexpr char kNew[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n";

enum class Identity { kKept, kNew };

struct KeepCase {
  const char* name;
  // Makes plix.cfg (and what it leads to) holding kOld.
  void (*setUp)(const TempDir& dir);
  bool unprivileged;
  int64_t faultAfter;  // a simulated full disk after this many bytes; -1: none
  bool saved;
  // Where the bytes are read back, and what they must be.
  std::vector<std::pair<std::string, std::string>> files;
  Identity identity;  // of the file plix.cfg leads to
  std::vector<std::string> entries;  // everything in the folder afterwards
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

void MakeHardLinked(const TempDir& dir) {
  WriteBytes(dir.Path("plix.cfg"), kOld);
  fs::create_hard_link(fs::u8path(dir.Path("plix.cfg")), fs::u8path(dir.Path("backup.cfg")));
}

const KeepCase kKeepCases[] = {
    {"HardLinkedFileIsWrittenInPlace", MakeHardLinked, false, -1, true,
     {{"plix.cfg", kNew}, {"backup.cfg", kNew}}, Identity::kKept, {"backup.cfg", "plix.cfg"}},
    {"HardLinkedFileOnAFullDiskKeepsItsBytes", MakeHardLinked, false, 0, false,
     {{"plix.cfg", kOld}, {"backup.cfg", kOld}}, Identity::kKept, {"backup.cfg", "plix.cfg"}},
#ifndef _WIN32
    {"FolderWithoutNewFilesWritesInPlace",
     [](const TempDir& dir) {
       WriteBytes(dir.Path("plix.cfg"), kOld);
       chmod(dir.Path("plix.cfg").c_str(), 0666);
       chmod(dir.Path("").c_str(), 0555);
     },
     true, -1, true, {{"plix.cfg", kNew}}, Identity::kKept, {"plix.cfg"}},
    {"FolderAndFileBothClosedFails",
     [](const TempDir& dir) {
       WriteBytes(dir.Path("plix.cfg"), kOld);
       chmod(dir.Path("plix.cfg").c_str(), 0464);  // writable by a group the saver is not in
       chmod(dir.Path("").c_str(), 0555);
     },
     true, -1, false, {{"plix.cfg", kOld}}, Identity::kKept, {"plix.cfg"}},
    {"SymbolicLinkStaysAndItsTargetIsReplaced",
     [](const TempDir& dir) {
       fs::create_directory(fs::u8path(dir.Path("synced")));
       WriteBytes(dir.Path("synced/plix.cfg"), kOld);
       fs::create_symlink("synced/plix.cfg", fs::u8path(dir.Path("plix.cfg")));
     },
     false, -1, true, {{"plix.cfg", kNew}, {"synced/plix.cfg", kNew}}, Identity::kNew,
     {"plix.cfg", "synced", "synced/plix.cfg"}},
    {"ChainOfLinksLeadsToTheLastFile",
     [](const TempDir& dir) {
       fs::create_directory(fs::u8path(dir.Path("synced")));
       WriteBytes(dir.Path("synced/real.cfg"), kOld);
       fs::create_symlink("real.cfg", fs::u8path(dir.Path("synced/link.cfg")));
       fs::create_symlink(fs::u8path(dir.Path("synced/link.cfg")), fs::u8path(dir.Path("plix.cfg")));
     },
     false, -1, true, {{"plix.cfg", kNew}, {"synced/real.cfg", kNew}}, Identity::kNew,
     {"plix.cfg", "synced", "synced/link.cfg", "synced/real.cfg"}},
    {"LinkLeadingNowhereIsRefused",
     [](const TempDir& dir) { fs::create_symlink("missing.cfg", fs::u8path(dir.Path("plix.cfg"))); },
     false, -1, false, {}, Identity::kKept, {"plix.cfg"}},
#endif
};

class KeepTest : public ::testing::TestWithParam<KeepCase> {
 protected:
  std::vector<std::string> AllEntries() const { return AllEntriesBelow(dir); }

  TempDir dir;
};

TEST_P(KeepTest, SaveKeepsWhatTheFileIs) {
  const KeepCase& c = GetParam();
  c.setUp(dir);
  const std::string file = dir.Path("plix.cfg");
  const bool wasLink = fs::is_symlink(fs::u8path(file));
  const std::string before = FileIdentity(file);
  const std::string bytes = kNew;
  SetWriteFaultForTest(c.faultAfter);
  const bool saved = c.unprivileged ? SaveAsUnprivileged(file, bytes)
                                    : SaveFileAtomic(file.c_str(), bytes.data(), bytes.size());
  SetWriteFaultForTest(-1);
  EXPECT_EQ(saved, c.saved);
  for (const auto& [name, expected] : c.files) EXPECT_EQ(ReadBytes(dir.Path(name)), expected) << name;
  if (!c.files.empty()) {
    EXPECT_EQ(FileIdentity(file) == before, c.identity == Identity::kKept) << "identity of the file";
  }
  EXPECT_EQ(fs::is_symlink(fs::u8path(file)), wasLink) << "the link was replaced";
  EXPECT_EQ(AllEntries(), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepTest, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

struct Collected {
  std::string bytes;
  int chunks = 0;
  int stopAfter = -1;
};

bool Collect(void* context, const char* data, size_t size) {
  Collected& c = *static_cast<Collected*>(context);
  c.bytes.append(data, size);
  return ++c.chunks != c.stopAfter;
}

TEST_F(FileAccessTest, ReadFileChunksStreamsTheWholeFileInOrder) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 251 + 1);
  WriteBytes(file, bytes);
  Collected all;
  EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &all), 1);
  EXPECT_EQ(all.bytes, bytes);
  EXPECT_GT(all.chunks, 1);

  Collected first;
  first.stopAfter = 1;
  EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &first), 1);
  EXPECT_EQ(first.chunks, 1);
  EXPECT_EQ(first.bytes, bytes.substr(0, first.bytes.size()));

  WriteBytes(file, "");
  Collected none;
  EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &none), 1);
  EXPECT_EQ(none.chunks, 0);
}

TEST_F(FileAccessTest, ReadFileChunksTellsMissingFromUnreadable) {
  fs::create_directory(fs::u8path(dir.Path("folder")));
  Collected c;
  EXPECT_EQ(ReadFileChunks(dir.Path("missing").c_str(), Collect, &c), -1);
  EXPECT_EQ(ReadFileChunks(dir.Path("missing/below").c_str(), Collect, &c), -1);
  EXPECT_EQ(ReadFileChunks(dir.Path("folder").c_str(), Collect, &c), 0);
  EXPECT_EQ(c.chunks, 0);
}

#ifdef _WIN32
// Scanners and sync tools hold a file for a moment after it changes: both
// ways of reading wait that out, as the save does.
TEST_F(FileAccessTest, AFileHeldForAMomentIsReadOnceFreed) {
  WriteBytes(file, "held");
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "ReadWholeFile" : "ReadFileChunks");
    HANDLE held = HoldWithoutSharing(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ReleaseOnFirstWait release(held);
    if (whole) {
      size_t size = 0;
      char* block = ReadWholeFile(file.c_str(), &size);
      EXPECT_EQ(block ? std::string(block, size) : "<null>", "held");
      FreeBlock(block);
    } else {
      Collected c;
      EXPECT_EQ(ReadFileChunks(file.c_str(), Collect, &c), 1);
      EXPECT_EQ(c.bytes, "held");
    }
    EXPECT_EQ(release.Waits(), 1);
  }
}
#endif

}  // namespace
