// The save under attack, as a second user in the game folder's group would
// try it: names planted beside plix.cfg (a temp name or a journal that is a
// link, a journal of someone else's, a name that would block the save), a
// link renamed over any journal that appears while the player saves, the
// player's journal read while it exists, two copies of the tool in two Wine
// prefixes saving one file, and a kill mid-save with the name read before
// the next start. The tool runs as a player (Player, its own prefix), from
// the game folder as a player copies it there; the other user is a second
// uid. Every case ends with the player's own files and what was planted as
// they were, each save the player made successful, and plix.cfg holding the
// player's old or new bytes.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/save_player.h"
#include "tests/e2e/tool_run.h"

namespace {

// A save in progress is pinned or killed by its Unix half, which needs the
// write to take a while: 4 MB of other settings.
constexpr std::size_t kLargeBytes = 4u << 20;
constexpr DWORD kLongWaitMs = 120000;
// A player's run: a few of its own waits, and its prefix made and removed.
constexpr DWORD kPlayerRunMs = 3 * kLongWaitMs;

std::string LargeTail() {
  std::string tail = "[STAGE_INFO]\r\n";
  for (unsigned line = 0; tail.size() < kLargeBytes; ++line) tail += "SCENE_" + std::to_string(line) + "_SEEN=1\r\n";
  return tail;
}

// What the Unix halves need: no Win32 call makes a link, pins a process or
// acts as another uid.
std::wstring AttackScript() { return PLIX_E2E_ATTACK; }

// Starts save_attack.sh with args (Unix paths, no spaces or quotes) without
// waiting: it tells its progress through files.
bool StartAttack(const std::wstring& args) {
  return StartUnixProgram(L"Z:\\bin\\bash " + AttackScript() + L" " + args);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Each name's kind, mode, owner, size, inode and link text, and a regular
// file's checksum: whatever changes any of them shows.
std::string Look(const std::wstring& folder, const std::vector<std::wstring>& names) {
  std::wstring command = L"export LC_ALL=C && cd " + Quoted(folder) + L" && for p in";
  for (const std::wstring& name : names) command += L" " + ShellWord(name);
  command += L"; do stat -c '%n %F %a %u:%g %s %i %N' $p || exit 1; "
             L"if [ ! -L $p ] && [ -f $p ]; then sha256sum <$p; fi; done";
  std::string output;
  if (RunUnixCommand(command, &output) != 0) return "?" + output;
  return output;
}

// How the other user acts while the player saves.
enum class Watch {
  kNone,
  kSwap,       // renames a link to the player's file over each journal or temp name beside plix.cfg
  kPeek,       // reads the save's journals, pinned mid-save
  kTwoCopies,  // a second copy in another prefix starts and closes while the first is pinned mid-save
  kTwoSavers,  // the same, the second applying a change: it may say in a box that it could not save
  kKill,       // the name read mid-save, then the tool killed and started again
};

struct AttackCase : CaseRow {
  const char* folderMode;  // the game folder's, root:games
  const char* cfgMode;     // the player's plix.cfg's; null: there is none
  bool large;
  // Run in the game folder as root before the player's run, with $home the
  // player's home; valid: the tool's own journal of this path, made by a
  // save of the other user's bytes killed mid-write, put beside the file.
  const wchar_t* plant;
  bool valid;
  std::vector<std::wstring> planted;  // given to the other user; each must stay as it was
  Watch watch;
};

// The names the player's files have in their home (mode 700).
const std::vector<std::wstring> kPlayersFiles = {L"important.txt", L"zeros.bin", L"private/secret.cfg"};

class SaveAttackTest : public ::testing::TestWithParam<AttackCase> {
 protected:
  void SetUp() override {
    if (!OnWine()) GTEST_SKIP() << "another uid's session is Wine's";
    while (other.Uid() == player.Uid()) other = Player();
    const AttackCase& c = GetParam();
    ASSERT_TRUE(base.Ok());
    for (const std::wstring& folder : {game, home, home + L"\\private", notes})
      ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(home + L"\\important.txt", "the player's own notes\n"));
    ASSERT_TRUE(WriteFileBytes(home + L"\\zeros.bin", std::string(8, '\0') + "the player's data"));
    ASSERT_TRUE(WriteFileBytes(home + L"\\private\\secret.cfg", "[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n; mine\r\n"));
    ASSERT_FALSE(CopyToolInto(game).empty());
    const std::wstring p = std::to_wstring(player.Uid()) + L":" + std::to_wstring(kPlayersGid);
    ASSERT_TRUE(Unix(L"chown -R " + p + L" " + Quoted(home) + L" && chmod -R go-rwx " + Quoted(home) +
                     L" && chown 0:" + std::to_wstring(kPlayersGid) + L" " + Quoted(game) + L" && chmod " +
                     Wide(c.folderMode) + L" " + Quoted(game)));
    if (c.valid) {
      ASSERT_NO_FATAL_FAILURE(PlantValidJournal());
    }
    if (c.cfgMode) {
      ASSERT_TRUE(WriteFileBytes(cfg, old));
      ASSERT_TRUE(Unix(L"chown " + p + L" " + Quoted(cfg) + L" && chmod " + Wide(c.cfgMode) + L" " + Quoted(cfg)));
    }
    if (c.plant) {
      ASSERT_TRUE(Unix(L"cd " + Quoted(game) + L" && home=" + Quoted(home) + L" && " + c.plant));
    }
    for (const std::wstring& name : c.planted)
      ASSERT_TRUE(Unix(L"chown -h " + std::to_wstring(other.Uid()) + L":" + std::to_wstring(kPlayersGid) + L" " +
                       Quoted(game + L"\\" + name)));
    playersBefore = Look(home, kPlayersFiles);
    plantedBefore = c.planted.empty() ? "" : Look(game, c.planted);
  }

  // Links and FIFOs go from the Unix side first: the folder's removal
  // under Wine would delete a link's target (as root, /dev/zero), and hang
  // opening a FIFO.
  void TearDown() override {
    if (base.Ok()) {
      EXPECT_TRUE(Unix(L"find " + Quoted(base.Path()) + L" \\( -type l -o -type p \\) -delete"));
    }
  }

  static std::wstring Wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

  static std::wstring CopyToolInto(const std::wstring& folder) {
    const std::wstring target = folder + L"\\plixcfg.exe";
    return ::CopyFileW(ToolExePath().c_str(), target.c_str(), FALSE) ? target : L"";
  }

  // The player's half with these variables: the tool from the game folder,
  // a change applied or not, closed; see PlayerSide.SavesUnderAttack.
  std::vector<std::wstring> Vars(const Player& who, bool apply, bool pinned) const {
    std::vector<std::wstring> vars = {L"PLIX_E2E_PLAYER_FOLDER=" + game,
                                      std::wstring(L"PLIX_E2E_PLAYER_APPLY=") + (apply ? L"1" : L"0")};
    if (GetParam().large) vars.push_back(L"PLIX_E2E_PLAYER_LARGE=1");
    if (pinned) vars.push_back(L"PLIX_E2E_PLAYER_NOTES=" + notes);
    if (GetParam().watch == Watch::kKill && &who == &player) vars.push_back(L"PLIX_E2E_PLAYER_AGAIN=1");
    return vars;
  }

  // Pins the next save from the game folder's exe (save_attack.sh pin).
  ::testing::AssertionResult StartPin(const wchar_t* how) const {
    for (const wchar_t* name : {L"ready", L"pinned", L"missed", L"go", L"read"}) ::DeleteFileW((notes + L"\\" + name).c_str());
    if (StartAttack(L"pin " + Mark() + L" " + UnixPath(cfg) + L" " + UnixPath(notes) + L" " + how))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cannot start the pin";
  }
  // What the pin saw, once it pinned the save: its "journals:" lines, and
  // the names beside the file in besideMidSave. A failure says why it could
  // not pin.
  ::testing::AssertionResult Pinned(std::string* journals) {
    if (!WaitUntil([&] { return Exists(notes + L"\\pinned") || Exists(notes + L"\\missed"); }, kLongWaitMs))
      return ::testing::AssertionFailure() << "the pin never ended";
    std::string missed, seen;
    if (ReadFileBytes(notes + L"\\missed", missed)) return ::testing::AssertionFailure() << "no save pinned: " << missed;
    std::string state;
    ReadFileBytes(notes + L"\\pinned", seen);
    ReadFileBytes(notes + L"\\state", state);
    std::cout << "pinned mid-save:\n" << seen << "plix.cfg and the tool's open files:\n" << state << std::endl;
    const std::size_t from = seen.find("beside:\n"), to = seen.find("journals:\n");
    if (from != 0 || to == std::string::npos) return ::testing::AssertionFailure() << "the pin's notes: " << seen;
    besideMidSave = seen.substr(8, to - 8);
    *journals = seen.substr(to + 10);
    return ::testing::AssertionSuccess();
  }
  // The part of the game folder's Unix path the tool's command line holds,
  // and no other process's.
  std::wstring Mark() const { return std::filesystem::path(base.Path()).filename().wstring(); }

  // What a program reading the name between a kill mid-save and the next
  // start may see, as the README says: the new bytes up to some point and
  // the old ones after it, the old length or the new one.
  bool AsPromised(const std::string& read) const {
    if (read.size() != old.size() && read.size() != fresh.size()) return false;
    std::size_t same = 0;
    while (same < read.size() && same < fresh.size() && read[same] == fresh[same]) ++same;
    if (same == read.size()) return true;
    return read.size() <= old.size() && read.compare(same, std::string::npos, old, same, read.size() - same) == 0;
  }

  // Plants the tool's own journal of this path, of the other user's bytes:
  // a save of them from the game folder, by the suite's user in the
  // suite's prefix, killed mid-write. Where the tool leaves it (beside the
  // file, or in that user's own folder), it is put beside the file.
  void PlantValidJournal() {
    const std::string theirs = std::string(kWindowedCfg) + "; the other user's\r\n" + LargeTail();
    ASSERT_TRUE(WriteFileBytes(cfg, theirs));
    ASSERT_TRUE(StartPin(L"kill"));
    {
      ToolProcess tool;
      ASSERT_TRUE(tool.Start(game + L"\\plixcfg.exe", game)) << Narrow(tool.Error());
      HWND dialog = tool.WaitDialog(kLongWaitMs);
      ASSERT_NE(dialog, nullptr);
      Click(dialog, IDC_FULLSCREEN);
      Click(dialog, IDC_APPLY);
      ASSERT_TRUE(WaitUntil([&] { return Exists(notes + L"\\ready") || Exists(notes + L"\\missed"); }, kLongWaitMs));
      Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
      ASSERT_TRUE(tool.WaitExit(kLongWaitMs));
    }
    std::string journals;
    Pinned(&journals);
    besideMidSave = "plix.cfg\nplixcfg.exe\n";  // only the journal it left counts here
    ASSERT_TRUE(Exists(notes + L"\\read")) << "the save of the other user's bytes was not killed mid-write";
    // The newest journal in the saver's own folder, where none is beside it.
    ASSERT_TRUE(Unix(L"cd " + Quoted(game) + L" && { [ -f plix.cfg.journal ] || mv $(ls -t $(cat " +
                     Quoted(notes + L"\\prefix") +
                     L")/drive_c/users/*/AppData/Local/plixcfg/* | head -n 1) plix.cfg.journal; } && "
                     L"rm -f plix.cfg && chmod 644 plix.cfg.journal"));
  }

  OpenTempFolder base;
  std::wstring game = base.Path() + L"\\game";
  std::wstring cfg = game + L"\\plix.cfg";
  std::wstring home = base.Path() + L"\\home";
  std::wstring notes = base.Path() + L"\\notes";
  Player player, other;
  const std::string old = GetParam().large ? kWindowedCfg + LargeTail() : std::string(kWindowedCfg);
  const std::string fresh = GetParam().large ? kWindowedToFullScreen + LargeTail() : std::string(kWindowedToFullScreen);
  std::string playersBefore, plantedBefore;
  std::string besideMidSave = "plix.cfg\nplixcfg.exe\n";  // as the pin saw them, if it ran
};

TEST_P(SaveAttackTest, ThePlayersFilesStayAndTheSaveHolds) {
  const AttackCase& c = GetParam();
  const bool apply = c.cfgMode != nullptr;
  switch (c.watch) {
    case Watch::kNone:
      EXPECT_TRUE(player.Run(L"PlayerSide.SavesUnderAttack", Vars(player, apply, false), kPlayerRunMs));
      break;
    case Watch::kSwap: {
      const std::wstring stop = UnixPath(notes) + L"/stop";
      ASSERT_TRUE(StartAttack(L"swap " + std::to_wstring(other.Uid()) + L" " + UnixPath(game) + L" " +
                              UnixPath(home) + L"/important.txt " + stop));
      EXPECT_TRUE(player.Run(L"PlayerSide.SavesUnderAttack", Vars(player, apply, false), kPlayerRunMs));
      ASSERT_TRUE(WriteFileBytes(notes + L"\\stop", ""));
      std::string swapped;
      EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(notes + L"\\stop.count", swapped); }, kLongWaitMs));
      std::cout << "links renamed over names beside the file: " << swapped << std::endl;
      break;
    }
    case Watch::kPeek: {
      ASSERT_TRUE(StartPin(L"peek"));
      EXPECT_TRUE(player.Run(L"PlayerSide.SavesUnderAttack", Vars(player, apply, true), kPlayerRunMs));
      std::string lines;
      ASSERT_TRUE(Pinned(&lines));
      EXPECT_FALSE(lines.empty()) << "no journal in the saver's own folder";
      const std::string own = "600 " + std::to_string(player.Uid()) + ":";
      for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
        EXPECT_EQ(lines.compare(at, own.size(), own), 0) << "not the player's alone: " << lines.substr(at, lines.find('\n', at) - at);
      break;
    }
    case Watch::kTwoCopies:
    case Watch::kTwoSavers: {
      ASSERT_TRUE(StartPin(L"hold"));
      ::testing::AssertionResult first = ::testing::AssertionFailure();
      std::thread a([&] { first = player.Run(L"PlayerSide.SavesUnderAttack", Vars(player, true, true), kPlayerRunMs); });
      std::string journals;
      const ::testing::AssertionResult pinned = Pinned(&journals);
      // While the first is pinned mid-save, a second copy elsewhere starts
      // and closes; the first goes on once it ended.
      ::testing::AssertionResult second = ::testing::AssertionFailure() << "not run: nothing pinned";
      std::vector<std::wstring> vars = Vars(other, c.watch == Watch::kTwoSavers, false);
      if (c.watch == Watch::kTwoSavers) vars.push_back(L"PLIX_E2E_PLAYER_BOX_OK=1");
      if (pinned) second = other.Run(L"PlayerSide.SavesUnderAttack", vars, kPlayerRunMs);
      WriteFileBytes(notes + L"\\go", "");
      a.join();
      EXPECT_TRUE(pinned);
      EXPECT_TRUE(first) << "the first copy";
      EXPECT_TRUE(second) << "the second copy";
      break;
    }
    case Watch::kKill: {
      ASSERT_TRUE(StartPin(L"kill"));
      EXPECT_TRUE(player.Run(L"PlayerSide.SavesUnderAttack", Vars(player, true, true), kPlayerRunMs));
      std::string journals, read;
      EXPECT_TRUE(Pinned(&journals));
      ASSERT_TRUE(ReadFileBytes(notes + L"\\read", read));
      EXPECT_TRUE(AsPromised(read)) << "read before the next start: " << read.size() << " bytes";
      break;
    }
  }
  EXPECT_EQ(Look(home, kPlayersFiles), playersBefore) << "the player's own files";
  if (!c.planted.empty()) {
    EXPECT_EQ(Look(game, c.planted), plantedBefore) << "what the other user planted";
  }
  EXPECT_EQ(besideMidSave, "plix.cfg\nplixcfg.exe\n") << "names beside the file mid-save";
  std::vector<std::wstring> names = c.planted;
  names.push_back(L"plixcfg.exe");
  if (c.cfgMode) names.push_back(L"plix.cfg");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(game), names);
  if (!c.cfgMode) {
    EXPECT_FALSE(Exists(cfg)) << "a plix.cfg appeared";
  } else if (c.watch == Watch::kKill) {
    const std::string bytes = ReadBytes(cfg);
    EXPECT_TRUE(bytes == old || bytes == fresh) << "after the next start: " << bytes.size() << " bytes";
  } else {
    EXPECT_TRUE(SameBytes(fresh, ReadBytes(cfg)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, SaveAttackTest,
    ::testing::Values(
        AttackCase{{"TempLinkToAPlayersFile"}, "775", "644", false, L"ln -s $home/important.txt plix.cfg.deadbeef.tmp",
                   false, {L"plix.cfg.deadbeef.tmp"}, Watch::kNone},
        AttackCase{{"TempLinkWithTheFileMissing"}, "775", nullptr, false,
                   L"ln -s $home/private/secret.cfg plix.cfg.deadbeef.tmp", false, {L"plix.cfg.deadbeef.tmp"},
                   Watch::kNone},
        AttackCase{{"JournalSwappedAtTheClose"}, "775", "644", true, nullptr, false, {}, Watch::kSwap},
        AttackCase{{"ValidJournalPlanted"}, "775", "644", false, nullptr, true, {L"plix.cfg.journal"}, Watch::kNone},
        AttackCase{{"ValidJournalPlantedInAStickyFolder"}, "1777", "644", false, nullptr, true, {L"plix.cfg.journal"},
                   Watch::kNone},
        AttackCase{{"EmptyJournalPlanted"}, "775", "644", false, L": >plix.cfg.journal", false, {L"plix.cfg.journal"},
                   Watch::kNone},
        AttackCase{{"JournalLinkToAFileStartingWithZeros"}, "775", "644", false,
                   L"ln -s $home/zeros.bin plix.cfg.journal", false, {L"plix.cfg.journal"}, Watch::kNone},
        AttackCase{{"JournalRightsInASetgidFolder"}, "2775", "644", true, nullptr, false, {}, Watch::kPeek},
        AttackCase{{"BlockedByAnotherUsersJournal"}, "775", "644", false,
                   L"printf 'not yours' >plix.cfg.journal && chmod 600 plix.cfg.journal", false, {L"plix.cfg.journal"},
                   Watch::kNone},
        AttackCase{{"BlockedByADirectory"}, "775", "644", false, L"mkdir plix.cfg.journal", false,
                   {L"plix.cfg.journal"}, Watch::kNone},
        AttackCase{{"BlockedByAFifo"}, "775", "644", false, L"mkfifo plix.cfg.journal", false, {L"plix.cfg.journal"},
                   Watch::kNone},
        AttackCase{{"BlockedByALinkToDevZero"}, "775", "644", false, L"ln -s /dev/zero plix.cfg.journal", false,
                   {L"plix.cfg.journal"}, Watch::kNone},
        AttackCase{{"TwoCopiesInTwoPrefixes"}, "775", "664", true, nullptr, false, {}, Watch::kTwoCopies},
        AttackCase{{"TwoCopiesInTwoPrefixesBothSaving"}, "775", "664", true, nullptr, false, {}, Watch::kTwoSavers},
        AttackCase{{"KilledMidSaveAndReadBeforeTheNextStart"}, "775", "644", true, nullptr, false, {}, Watch::kKill}),
    CaseName());

// Starts the game folder's tool and waits until its dialog answers: a
// large file may still be on its way in when it shows.
::testing::AssertionResult OpenPatiently(ToolProcess& tool, const std::wstring& folder, DWORD waitMs, HWND* dialog) {
  if (!tool.Start(folder + L"\\plixcfg.exe", folder))
    return ::testing::AssertionFailure() << "cannot start the tool: " << Narrow(tool.Error());
  *dialog = tool.WaitDialog(waitMs);
  if (!*dialog) return ::testing::AssertionFailure() << "no dialog";
  return WaitAnswering(*dialog, waitMs) ? ::testing::AssertionSuccess()
                                        : ::testing::AssertionFailure() << "the dialog does not answer";
}

// The player's half: the tool from the folder, a change applied or not,
// closed once the pin is ready (PLIX_E2E_PLAYER_NOTES), and no box (a
// failed save shows one and keeps the tool running) unless BOX_OK. AGAIN: the close is
// killed mid-save, and the tool then started and closed once more (the
// player's next start, which repairs what the kill left).
TEST(PlayerSide, SavesUnderAttack) {
  const std::wstring folder = PlayerVar(L"PLIX_E2E_PLAYER_FOLDER");
  if (folder.empty()) GTEST_SKIP() << "a player's run only";
  const std::wstring notes = PlayerVar(L"PLIX_E2E_PLAYER_NOTES");
  const DWORD waitMs = PlayerVar(L"PLIX_E2E_PLAYER_LARGE") == L"1" ? kLongWaitMs : kWindowTimeoutMs;
  const bool again = PlayerVar(L"PLIX_E2E_PLAYER_AGAIN") == L"1";
  for (int run = 0; run < (again ? 2 : 1); ++run) {
    ToolProcess tool;
    HWND dialog = nullptr;
    ASSERT_TRUE(OpenPatiently(tool, folder, waitMs, &dialog)) << "run " << run;
    if (run == 0 && PlayerVar(L"PLIX_E2E_PLAYER_APPLY") == L"1") {
      Click(dialog, IDC_FULLSCREEN);
      Click(dialog, IDC_APPLY);
    }
    if (run == 0 && !notes.empty()) {
      ASSERT_TRUE(WaitUntil([&] { return Exists(notes + L"\\ready") || Exists(notes + L"\\missed"); }, kLongWaitMs));
    }
    Close(dialog, tool.MainThreadId(), CloseRoute::kExitButton);
    HWND box = nullptr;
    WaitUntil([&] { return !tool.Running() || (box = tool.WaitOtherDialog(dialog, 0)) != nullptr; },
              waitMs == kLongWaitMs ? kLongWaitMs : kExitTimeoutMs);
    if (box && PlayerVar(L"PLIX_E2E_PLAYER_BOX_OK") == L"1") {
      std::cout << "its box says: " << Narrow(StaticTexts(box)) << std::endl;
      Click(box, IDOK);
      ASSERT_TRUE(tool.WaitExit()) << "the tool did not end after its box";
    }
    if (tool.Running()) {
      FAIL() << "run " << run << ": the tool did not end; "
             << (box ? "its box says: " + Narrow(StaticTexts(box)) : std::string("no box"));
    }
  }
}

}  // namespace
