// The POSIX half's save as the world breaks it, on the product's own store
// (no fakes): other users owning the file or the folder, a second user
// planting names beside the file, a FIFO under the name, a full disk, and
// the saver killed at seeded moments. Another user is a child process that
// changed its ids, so those cases need root (the suite runs as root) and
// say so when skipped.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cfgstore/file_access.h"
#include "cfgstore/posix/state_folder_for_tests.h"
#include "cfgstore/test_files.h"

namespace {

constexpr uid_t kPlayer = 4101;
constexpr uid_t kOther = 4102;
constexpr gid_t kGames = 4100;
constexpr gid_t kPlayersOwn = 4103;
constexpr gid_t kElse = 4200;

const char kOld[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n; a longer old text\r\n";
const char kNew[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n";

bool Root() { return geteuid() == 0; }

// A user of the machine: root's own process, or a child that takes the
// player's ids (in the games group), with a journal folder of its own that
// outlives each call, so a repair finds what a killed save left.
class User {
 public:
  explicit User(bool player) : player_(player && Root()) {
    char made[] = "/tmp/plixcfg-user-XXXXXX";
    if (!mkdtemp(made)) return;
    state_ = made;
    if (player_ && chown(made, kPlayer, kPlayersOwn) != 0) state_.clear();
  }
  ~User() {
    std::error_code ignored;
    if (!state_.empty()) fs::remove_all(state_, ignored);
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  // Starts call(); ready, if given, is written to a pipe just before it.
  pid_t Start(const std::function<bool()>& call, int* ready = nullptr) {
    int pipeEnds[2] = {-1, -1};
    if (ready && pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      const gid_t groups[] = {kGames};
      if (player_ && (setgroups(1, groups) != 0 || setresgid(kPlayersOwn, kPlayersOwn, kPlayersOwn) != 0 ||
                      setresuid(kPlayer, kPlayer, kPlayer) != 0)) {
        _exit(2);
      }
      setenv("XDG_STATE_HOME", state_.c_str(), 1);
      if (ready) {
        close(pipeEnds[0]);
        if (write(pipeEnds[1], "r", 1) != 1) _exit(2);
      }
      _exit(call() ? 0 : 1);
    }
    if (ready) {
      close(pipeEnds[1]);
      *ready = pipeEnds[0];
    }
    return child;
  }

  // call()'s result in the user's process; errno's value there in *error.
  bool Run(const std::function<bool()>& call, uint32_t* error = nullptr) {
    int report[2];
    if (pipe(report) != 0) return false;
    const pid_t child = Start([&] {
      const bool ok = call();
      const uint32_t why = LastSaveError();
      return write(report[1], &why, sizeof why) == sizeof why && ok;
    });
    close(report[1]);
    uint32_t why = 0;
    if (read(report[0], &why, sizeof why) != sizeof why) why = 0;
    close(report[0]);
    if (error) *error = why;
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "could not become the player";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  uid_t Uid() const { return player_ ? kPlayer : geteuid(); }
  gid_t Gid() const { return player_ ? kPlayersOwn : getegid(); }
  bool Ok() const { return !state_.empty(); }
  // The journals this user's saves left.
  std::vector<std::string> Journals() const {
    std::vector<std::string> names;
    std::error_code error;
    for (auto& entry : fs::directory_iterator(fs::path(state_) / "plixcfg", error))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  bool player_;
  std::string state_;
};

bool Save(const std::string& path, const std::string& bytes) {
  return SaveFileAtomic(path.c_str(), bytes.data(), bytes.size());
}

// The file's bytes, read in large pieces (the tests' ReadBytes goes a byte
// at a time, slow for megabytes under the sanitizers).
std::string Contents(const std::string& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char buffer[1 << 16];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

// Each kind of file another user may own or share: the save keeps its
// owner, group, mode and links, and keeps its inode wherever a rename
// would change any of those; a file the saver may not write is refused.
TEST(SaveWorld, OwnerGroupModeAndInodeOfFilesOthersShare) {
  if (!Root()) GTEST_SKIP() << "needs root to act as the player and another user";
  struct Row {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    mode_t folderMode;  // the folder is root:games
    bool hardLinked;
    bool attribute;
    bool saved;
    bool sameInode;
  } rows[] = {
      {"another user's 664 file of the games group, in a 775 folder", kOther, kGames, 0664, 0775, false, false, true, true},
      {"another user's 666 file in a 1777 folder", kOther, kGames, 0666, 01777, false, false, true, true},
      {"another user's 644 file, which the player may not write", kOther, kGames, 0644, 0775, false, false, false, true},
      {"the player's 640 file of the games group", kPlayer, kGames, 0640, 0775, false, false, true, false},
      {"the player's file of a group the player is not in", kPlayer, kElse, 0664, 0775, false, false, true, true},
      {"the player's file with an extended attribute", kPlayer, kPlayersOwn, 0644, 0775, false, true, true, true},
      {"the player's hard-linked file", kPlayer, kPlayersOwn, 0644, 0775, true, false, true, true},
      {"the player's file in a folder the player may not create in", kPlayer, kPlayersOwn, 0644, 0755, false, false,
       true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    User player(true);
    ASSERT_TRUE(player.Ok());
    const std::string file = dir.Path("plix.cfg");
    const std::string second = dir.Path("second.cfg");
    ASSERT_EQ(chown(dir.Path("").c_str(), 0, kGames), 0);
    ASSERT_EQ(chmod(dir.Path("").c_str(), row.folderMode), 0);
    WriteBytes(file, kOld);
    ASSERT_EQ(chown(file.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
    if (row.hardLinked) {
      ASSERT_EQ(link(file.c_str(), second.c_str()), 0);
    }
    if (row.attribute && setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0) {
      std::printf("%s: skipped, no extended attributes here (errno %d)\n", row.name, errno);
      continue;
    }
    const struct stat before = StatOf(file);
    uint32_t error = 0;
    EXPECT_EQ(player.Run([&] { return Save(file, kNew); }, &error), row.saved);
    const struct stat after = StatOf(file);
    EXPECT_EQ(ReadBytes(file), row.saved ? kNew : kOld);
    if (!row.saved) {
      EXPECT_EQ(error, uint32_t{EACCES});
    }
    EXPECT_EQ(after.st_uid, row.owner);
    EXPECT_EQ(after.st_gid, row.group);
    EXPECT_EQ(after.st_mode & 07777, row.mode);
    EXPECT_EQ(after.st_ino == before.st_ino, row.sameInode);
    if (row.hardLinked) {
      EXPECT_EQ(ReadBytes(second), kNew);
      EXPECT_EQ(after.st_nlink, 2u);
    }
    if (row.attribute) {
      char value[8] = {};
      EXPECT_EQ(getxattr(file.c_str(), "user.note", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    }
    EXPECT_EQ(dir.Entries().size(), row.hardLinked ? 2u : 1u);
    EXPECT_TRUE(player.Journals().empty());
  }
}

// Root's save respects a file no one may write, as a read-only file on
// Windows refuses an administrator.
TEST(SaveWorld, AFileNoOneMayWriteIsRefusedEvenForRoot) {
  TempDir dir;
  const std::string file = dir.Path("plix.cfg");
  WriteBytes(file, kOld);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_FALSE(Save(file, kNew));
  EXPECT_EQ(LastSaveError(), uint32_t{EACCES});
  EXPECT_EQ(ReadBytes(file), kOld);
}

// What another user may plant beside the file (the folder is theirs to
// write too, 777) is never followed, moved, removed or read as the save's own,
// and blocks no save; the player's private file it points at stays.
TEST(SaveWorld, WhatIsPlantedBesideTheFileIsLeftAloneAndBlocksNothing) {
  struct Row {
    const char* name;
    const char* planted;
    void (*plant)(const std::string& at, const std::string& privateFile);
    bool needsRoot;  // to be another user's
  } rows[] = {
      {"a new file's name linking to a private file", "plix.cfg.deadbeef.new",
       [](const std::string& at, const std::string& target) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0); },
       false},
      {"another user's file under a new file's name", "plix.cfg.deadbeef.new",
       [](const std::string& at, const std::string&) { WriteBytes(at, "the other user's"); }, true},
      {"another user's file under an earlier version's temp name", "plix.cfg.deadbeef.tmp",
       [](const std::string& at, const std::string&) { WriteBytes(at, "the other user's"); }, true},
      {"an earlier version's temp name linking to a private file", "plix.cfg.deadbeef.tmp",
       [](const std::string& at, const std::string& target) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0); },
       false},
      {"a journal's name linking to a private file", "plix.cfg.journal",
       [](const std::string& at, const std::string& target) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0); },
       false},
      {"a journal of the store's format", "plix.cfg.journal",
       [](const std::string& at, const std::string&) { WriteBytes(at, std::string("PLIXJNL3") + std::string(40, '\0') + "x"); },
       false},
      {"an empty journal", "plix.cfg.journal", [](const std::string& at, const std::string&) { WriteBytes(at, ""); },
       false},
      {"a folder under a journal's name", "plix.cfg.journal",
       [](const std::string& at, const std::string&) { ASSERT_EQ(mkdir(at.c_str(), 0777), 0); },
       false},
      {"a FIFO under a journal's name", "plix.cfg.journal",
       [](const std::string& at, const std::string&) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); },
       false},
  };
  for (bool fileThere : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (fileThere ? "" : ", plix.cfg missing"));
      if (row.needsRoot && !Root()) {
        std::printf("%s: skipped, needs root to be another user's\n", row.name);
        continue;
      }
      TempDir dir;
      User player(true);
      ASSERT_TRUE(player.Ok());
      const std::string file = dir.Path("plix.cfg");
      const std::string secret = dir.Path("private/important.txt");
      ASSERT_EQ(mkdir(dir.Path("private").c_str(), 0700), 0);
      WriteBytes(secret, "the player's own");
      ASSERT_EQ(chmod(dir.Path("").c_str(), 0777), 0);
      const std::string planted = dir.Path(row.planted);
      row.plant(planted, secret);
      if (fileThere) WriteBytes(file, kOld);
      for (const std::string& name : {dir.Path("private"), secret, file}) {
        if (Root()) lchown(name.c_str(), kPlayer, kPlayersOwn);
      }
      if (Root()) lchown(planted.c_str(), kOther, kGames);
      const struct stat before = StatOf(planted);
      EXPECT_TRUE(player.Run([&] { return RepairSaveLeftovers(file.c_str()); }));
      EXPECT_EQ(fs::exists(fs::u8path(file)), fileThere);
      EXPECT_TRUE(player.Run([&] { return Save(file, kNew); }));
      EXPECT_EQ(ReadBytes(file), kNew);
      const struct stat after = StatOf(planted);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(ReadBytes(secret), "the player's own");
      EXPECT_TRUE(player.Journals().empty());
    }
  }
}

// No read, save or repair hangs on a FIFO under the name, nor takes a
// device for a file; each refuses what is not a regular file.
TEST(SaveWorld, AFifoOrADeviceUnderTheNameHangsNothingAndIsRefused) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
    TempDir dir;
    const std::string file = dir.Path("plix.cfg");
    if (fifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(symlink("/dev/zero", file.c_str()), 0);
    }
    const pid_t child = fork();
    if (child == 0) {
      alarm(10);
      std::string bytes;
      const auto sink = [](void* context, const char* data, size_t size) {
        static_cast<std::string*>(context)->append(data, size);
        return true;
      };
      const auto same = [](void*) { return true; };
      const auto source = [](void*, char*, size_t) -> size_t { return 0; };
      const bool ok = ReadWholeFile(file.c_str(), nullptr) == nullptr && ReadFileChunks(file.c_str(), sink, &bytes) == 0 &&
                      !Save(file, kNew) && SaveFileAtomicIfUnchanged(file.c_str(), source, nullptr, {sink, same, &bytes}) == 0 &&
                      RepairSaveLeftovers(file.c_str()) && FileExists(file.c_str()) == 1;
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "hung";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fifo ? S_ISFIFO(StatOf(file).st_mode) : S_ISLNK(StatOf(file).st_mode), true);
  }
}

// A small tmpfs, mounted for the test: a full disk at the save, whichever
// way it goes and wherever its journal is, leaves the old bytes whole,
// nothing beside them, and says why.
TEST(SaveWorld, AFullDiskLeavesTheOldBytesWhole) {
  if (!Root()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  struct Row {
    const char* name;
    bool hardLinked;
    bool journalOnTheDisk;
  } rows[] = {
      {"ordinary, replaced", false, false},
      {"hard-linked, in place", true, false},
      {"hard-linked, the journal on the full disk too", true, true},
  };
  const std::string oldBytes(100000, 'o');
  const std::string newBytes(200000, 'n');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir mount;
    if (::mount("tmpfs", mount.Path("").c_str(), "tmpfs", 0, "size=512k") != 0) {
      GTEST_SKIP() << "no tmpfs could be mounted here (errno " << errno << ")";
    }
    const std::string file = mount.Path("plix.cfg");
    WriteBytes(file, oldBytes);
    if (row.hardLinked) {
      ASSERT_EQ(link(file.c_str(), mount.Path("second.cfg").c_str()), 0);
    }
    // What is left free holds neither the new bytes nor a copy of the old.
    std::string filler(512 * 1024 - oldBytes.size() - 60 * 1024, 'f');
    WriteFileBytes(fs::u8path(mount.Path("filler")), filler);
    StateFolder onTheDisk;
    if (row.journalOnTheDisk) {
      ASSERT_EQ(mkdir(mount.Path("state").c_str(), 0700), 0);
      setenv("XDG_STATE_HOME", mount.Path("state").c_str(), 1);
    }
    EXPECT_FALSE(Save(file, newBytes));
    EXPECT_EQ(LastSaveError(), uint32_t{ENOSPC});
    EXPECT_EQ(ReadBytes(file), oldBytes);
    std::vector<std::string> entries = mount.Entries();
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> expected = {"filler", "plix.cfg"};
    if (row.hardLinked) expected.push_back("second.cfg");
    if (row.journalOnTheDisk) expected.push_back("state");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
    std::error_code ignored;
    EXPECT_TRUE(fs::is_empty(fs::u8path(mount.Path("state/plixcfg")), ignored) || !row.journalOnTheDisk);
    umount2(mount.Path("").c_str(), MNT_DETACH);
  }
}

// The saver SIGKILLed at seeded moments spread over its save's own
// duration: a replace holds the old or the new bytes whole at every moment;
// a write in place does after the next start's repair.
TEST(SaveWorld, AKillAtASeededMomentLeavesTheOldOrTheNewBytes) {
  struct Row {
    const char* name;
    bool hardLinked;
    bool closedFolder;
    bool inPlace;
  } rows[] = {
      {"ordinary, replaced", false, false, false},
      {"hard-linked, in place", true, false, true},
      {"in a closed folder, in place", false, true, true},
  };
  const std::string oldBytes = std::string(4 << 20, 'o') + "\r\n";
  const std::string newBytes = std::string(3 << 20, 'n') + "\r\n";
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    User saver(true);
    ASSERT_TRUE(saver.Ok());
    const std::string file = dir.Path("plix.cfg");
    ASSERT_EQ(chown(dir.Path("").c_str(), saver.Uid(), saver.Gid()), 0);
    const auto setUp = [&] {
      ASSERT_EQ(chmod(dir.Path("").c_str(), 0755), 0);
      for (const std::string& name : dir.Entries()) unlink(dir.Path(name).c_str());
      ASSERT_TRUE(WriteFileBytes(fs::u8path(file), oldBytes));
      ASSERT_EQ(chown(file.c_str(), saver.Uid(), saver.Gid()), 0);
      if (row.hardLinked) {
        ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
      }
      if (row.closedFolder) {
        ASSERT_EQ(chmod(dir.Path("").c_str(), 0555), 0);
      }
    };
    // The save's own duration, unkilled.
    setUp();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(saver.Run([&] { return Save(file, newBytes); }));
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(Contents(file), newBytes);
    int olds = 0, news = 0;
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(run);
      setUp();
      const double at = std::uniform_real_distribution<double>(0, duration * 1.2)(random);
      const ino_t before = StatOf(file).st_ino;
      int ready = -1;
      const pid_t child = saver.Start([&] { return Save(file, newBytes); }, &ready);
      char signal = 0;
      ASSERT_EQ(read(ready, &signal, 1), 1);
      close(ready);
      usleep(static_cast<useconds_t>(at * 1e6));
      kill(child, SIGKILL);
      int status = 0;
      waitpid(child, &status, 0);
      if (!row.inPlace) {
        const std::string now = Contents(file);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << now.size() << " bytes before the repair";
      }
      EXPECT_TRUE(saver.Run([&] { return RepairSaveLeftovers(file.c_str()); }));
      const std::string after = Contents(file);
      EXPECT_TRUE(after == oldBytes || after == newBytes) << after.size() << " bytes";
      (after == oldBytes ? olds : news)++;
      if (row.inPlace) {
        EXPECT_EQ(StatOf(file).st_ino, before);
      } else {
        EXPECT_EQ(StatOf(file).st_ino == before, after == oldBytes);
      }
      if (row.hardLinked) {
        EXPECT_EQ(Contents(dir.Path("second.cfg")), after);
      }
      EXPECT_EQ(dir.Entries().size(), row.hardLinked ? 2u : 1u) << "a leftover beside the file";
      EXPECT_TRUE(saver.Journals().empty());
    }
    std::printf("%s: %.0f ms a save, %d old, %d new\n", row.name, duration * 1000, olds, news);
    chmod(dir.Path("").c_str(), 0755);
  }
}

// Another process saving the file holds a record lock on the save's byte
// (as Wine's server takes one for a copy of the tool in a prefix of its
// own): a save meanwhile fails at once and changes nothing, and so does a
// repair (the journal of a save in progress is live: in file_access_posix_test).
TEST(SaveWorld, AnotherProcessesSaveLockRefusesTheSaveAndStopsTheRepair) {
  TempDir dir;
  const std::string file = dir.Path("plix.cfg");
  WriteBytes(file, kOld);
  ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(file.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(UINT64_C(1) << 62);
    lock.l_len = 1;
    const bool ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
    char byte = ok ? 'l' : 'x';
    if (write(locked[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
    _exit(ok ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'l');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SaveFileAtomic(file.c_str(), "other", 5));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(LastSaveError() == EAGAIN || LastSaveError() == EACCES) << LastSaveError();
  EXPECT_LT(waited, 1.0);
  EXPECT_TRUE(RepairSaveLeftovers(file.c_str()));
  EXPECT_EQ(ReadBytes(file), kOld);
  EXPECT_EQ(write(release[1], "r", 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  EXPECT_TRUE(SaveFileAtomic(file.c_str(), "other", 5));
  EXPECT_EQ(ReadBytes(dir.Path("second.cfg")), "other");
}

// The journal folder is used only when it is the saver's alone: one others
// may enter, or one another user owns, takes no journal, and a write in
// place that needs one fails with the file untouched.
TEST(SaveWorld, AJournalFolderNotTheSaversAloneIsNotUsed) {
  struct Row {
    const char* name;
    mode_t mode;
    bool otherOwner;
  } rows[] = {
      {"a folder others may enter", 0755, false},
      {"a folder others may write", 0777, false},
      {"another user's folder", 0700, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.otherOwner && !Root()) {
      std::printf("%s: skipped, needs root to give the folder to another user\n", row.name);
      continue;
    }
    TempDir dir;
    StateFolder state;
    const std::string file = dir.Path("plix.cfg");
    WriteBytes(file, kOld);
    ASSERT_EQ(link(file.c_str(), dir.Path("second.cfg").c_str()), 0);
    ASSERT_EQ(mkdir(state.Journals().c_str(), row.mode), 0);
    ASSERT_EQ(chmod(state.Journals().c_str(), row.mode), 0);
    if (row.otherOwner) {
      ASSERT_EQ(chown(state.Journals().c_str(), kOther, kGames), 0);
    }
    EXPECT_FALSE(Save(file, kNew));
    EXPECT_EQ(LastSaveError(), uint32_t{EACCES});
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_TRUE(fs::is_empty(fs::path(state.Journals())));
  }
}

}  // namespace
