// A full disk: plix.cfg fills a small file system (a tmpfs mounted for the
// case) and has a second name there, so it can only be written in place;
// the change applied makes it longer, which cannot fit. The old bytes stay
// whole under both names and the failure box names the file and the system's
// reason, so a player can tell a full disk from a read-only one.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/save_player.h"
#include "tests/e2e/tool_run.h"

namespace {

constexpr std::size_t kDiskBytes = 64 << 10;

// A tmpfs of kDiskBytes on a folder for as long as the object lives. Its
// end detaches it even while something still has it open (a tool the case
// left running), so no case leaves a mount behind.
class SmallDisk {
 public:
  explicit SmallDisk(const std::wstring& folder)
      : mounted(Unix(L"mount -t tmpfs -o size=" + std::to_wstring(kDiskBytes) + L",mode=755 plixdisk " +
                     Quoted(folder))),
        path(folder) {}
  ~SmallDisk() {
    if (mounted) {
      EXPECT_TRUE(Unix(L"umount -l " + Quoted(path)));
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ::testing::AssertionResult mounted;

 private:
  std::wstring path;
};

// The system's own text for an error, as FormatMessageW gives it here.
std::wstring SystemText(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring result = text ? text : L"";
  ::LocalFree(text);
  while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' || result.back() == L' '))
    result.pop_back();
  return result;
}

TEST(FullDiskTest, AGrowingLinkedFileKeepsItsOldBytesAndTheBoxSaysWhy) {
  if (!OnWine()) GTEST_SKIP() << "a tmpfs is mounted under Wine only";
  ToolRun run;
  ASSERT_TRUE(run.folder.Ok());
  const std::wstring disk = run.folder.FilePath(L"disk");
  ASSERT_TRUE(::CreateDirectoryW(disk.c_str(), nullptr));
  SmallDisk small(disk);
  ASSERT_TRUE(small.mounted);

  // A windowed plix.cfg of exactly the disk's size; full screen adds lines.
  std::string old = kWindowedCfg;
  old += "; padding\r\n";
  old.resize(kDiskBytes - 2, '-');
  old += "\r\n";
  const std::wstring cfg = disk + L"\\plix.cfg";
  const std::wstring link = disk + L"\\synced\\plix.cfg";
  ASSERT_TRUE(::CreateDirectoryW((disk + L"\\synced").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(cfg, old)) << "the disk cannot hold the file";
  ASSERT_TRUE(::CreateHardLinkW(link.c_str(), cfg.c_str(), nullptr));
  ASSERT_FALSE(WriteFileBytes(disk + L"\\probe", std::string(4096, 'x'))) << "the disk is not full";
  ::DeleteFileW((disk + L"\\probe").c_str());

  ASSERT_TRUE(run.OpenAs(ToolExePath(), disk));
  run.Apply({IDC_FULLSCREEN});
  Close(run.dialog, run.tool.MainThreadId(), CloseRoute::kExitButton);
  HWND box = run.tool.WaitOtherDialog(run.dialog);
  ASSERT_NE(box, nullptr) << "no box after a save that cannot fit";
  const std::wstring text = StaticTexts(box);
  EXPECT_NE(text.find(L"plix.cfg"), std::wstring::npos) << Narrow(text);
  const std::wstring reason = SystemText(ERROR_DISK_FULL);
  ASSERT_FALSE(reason.empty());
  EXPECT_NE(text.find(reason), std::wstring::npos) << "no \"" << Narrow(reason) << "\" in: " << Narrow(text);
  EXPECT_TRUE(SameBytes(old, ReadBytes(cfg))) << "while the box is up";

  Click(box, IDOK);
  ASSERT_TRUE(run.tool.WaitExit()) << "the tool did not end after its box";
  EXPECT_TRUE(SameBytes(old, ReadBytes(cfg)));
  EXPECT_TRUE(SameBytes(old, ReadBytes(link))) << "the other name";
  EXPECT_EQ(NamesIn(disk), (std::vector<std::wstring>{L"plix.cfg", L"synced"}));
  EXPECT_EQ(NamesIn(disk + L"\\synced"), std::vector<std::wstring>{L"plix.cfg"});
}

}  // namespace
