// plix.cfg as a link to a file elsewhere (players link their settings into a
// synced folder): the save reaches the file the link leads to, and the link
// stays a link, so the synced copy is the one the game reads. Under Wine the
// symbolic link is a Unix one, which is what such a set-up is there.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/cfg_samples.h"
#include "tests/e2e/tool_run.h"

namespace {

enum class Link { kSymbolic, kHard };

// Waits until path exists (or not), as a started Unix program makes it so.
void WaitExists(const std::wstring& path, bool exists) {
  WaitUntil([&] { return (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == exists; });
}

// The name link leading to target (relative to the link's folder), removed
// when the case ends. Wine's DeleteFileW on a Unix link deletes the file it
// leads to, so a Unix program removes that link.
class LinkName {
 public:
  LinkName(Link kind, const GameFolder& folder, const std::wstring& name, const std::wstring& target)
      : path(folder.FilePath(name)), unix(kind == Link::kSymbolic ? UnixPath(path) : L"") {
    if (kind == Link::kHard) {
      ::CreateHardLinkW(path.c_str(), folder.FilePath(target).c_str(), nullptr);
    } else if (!unix.empty()) {
      // Wine's CreateSymbolicLinkW makes nothing; a Unix program it starts can.
      std::wstring relative = target;
      for (wchar_t& c : relative)
        if (c == L'\\') c = L'/';
      StartUnixProgram(L"Z:\\bin\\ln -s " + relative + L" \"" + unix + L"\"");
      WaitExists(path, true);
    } else {
      ::CreateSymbolicLinkW(path.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    }
  }
  ~LinkName() {
    if (unix.empty()) {
      ::DeleteFileW(path.c_str());
      return;
    }
    StartUnixProgram(L"Z:\\bin\\rm -f \"" + unix + L"\"");
    WaitExists(path, false);
  }
  LinkName(const LinkName&) = delete;
  LinkName& operator=(const LinkName&) = delete;

 private:
  std::wstring path;
  std::wstring unix;  // a symbolic link's Unix path under Wine
};

struct LinkCase : CaseRow {
  Link kind;
};

using LinkedCfgTest = ToolRunTestWithParam<LinkCase>;

TEST_P(LinkedCfgTest, TheSaveReachesTheLinkedFileAndTheLinkStays) {
  const LinkCase& c = GetParam();
  const GameFolder& folder = run.folder;
  ASSERT_TRUE(folder.Ok() && ::CreateDirectoryW(folder.FilePath(L"synced").c_str(), nullptr));
  ASSERT_TRUE(folder.Write(L"synced\\plix.cfg", kWindowedCfg));
  LinkName link(c.kind, folder, L"plix.cfg", L"synced\\plix.cfg");
  ASSERT_TRUE(SameBytes(kWindowedCfg, run.Cfg())) << "no link leading to the file";

  ASSERT_TRUE(run.Open(nullptr));
  EXPECT_TRUE(run.Checked(IDC_WINDOWED));
  run.Apply({IDC_FULLSCREEN});
  ASSERT_TRUE(run.Close());

  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, folder.Read(L"synced\\plix.cfg"))) << "the synced file";
  EXPECT_TRUE(SameBytes(kWindowedToFullScreen, folder.Read(L"plix.cfg"))) << "the game's name";
  // Still one file under two names: what the sync tool brings in next is
  // what the game reads.
  constexpr char kSynced[] = "[WINDOW_STATUS]\r\nWINDOW_MODE=0\r\n; from the other machine\r\n";
  ASSERT_TRUE(folder.Write(L"synced\\plix.cfg", kSynced));
  EXPECT_TRUE(SameBytes(kSynced, folder.Read(L"plix.cfg"))) << "the link was replaced by a plain file";
  EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"plix.cfg", L"synced"}));
  EXPECT_EQ(NamesIn(folder.FilePath(L"synced")), std::vector<std::wstring>{L"plix.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedCfgTest,
                         ::testing::Values(LinkCase{"SymbolicLink", Link::kSymbolic},
                                           LinkCase{"HardLink", Link::kHard}),
                         CaseName());

}  // namespace
