#include "app/cfg_location.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The files that exist, for the exists callback.
const std::set<std::string>* existing = nullptr;
std::vector<std::string> asked;

// existing must point at a set before LocateCfg runs; it is not tested for null here.
bool Exists(const char* path) {
  asked.push_back(path);
  return existing->count(path) != 0;
}

// Folder names in UTF-8 whose Shift-JIS bytes end in 0x5C: 表 (95 5C) and
// ソ (83 5C).
#define HYOU "\xe8\xa1\xa8"
// Both are macros so that they join the literals beside them. Each \x escape ends with its own
// literal, so a letter that follows is never read as another hex digit.
#define SO "\xe3\x82\xbd"

// A null currentDir or exePath means unknown; folder and path are the expected outputs, empty when
// no place is usable.
struct Row {
  const char* name;
  const char* currentDir;
  const char* exePath;
  std::set<std::string> files;
  size_t room;
  const char* folder;
  const char* path;
  bool found;
};

// In the rows with a path too long, that file is listed as existing, so only the size check can
// turn it down: with 15 bytes of room, "C:\abc\plix.cfg" needs 16 and "D:\abcdef\plix.cfg" 19.
const Row kRows[] = {
    {"current directory gets its backslash", "C:\\Games\\plix", "D:\\tool\\plixcfg.exe",
     {"C:\\Games\\plix\\plix.cfg", "D:\\tool\\plix.cfg"}, 2048,
     "C:\\Games\\plix\\", "C:\\Games\\plix\\plix.cfg", true},
    {"drive root keeps its one backslash", "C:\\", nullptr, {"C:\\plix.cfg"}, 2048,
     "C:\\", "C:\\plix.cfg", true},
    {"exe folder when the current one has none", "C:\\Users\\me",
     "D:\\Program Files\\plix\\plixcfg.exe",
     {"D:\\Program Files\\plix\\plix.cfg"}, 2048,
     "D:\\Program Files\\plix\\", "D:\\Program Files\\plix\\plix.cfg", true},
    {"exe in a drive root", "C:\\Users\\me", "D:\\plixcfg.exe", {"D:\\plix.cfg"}, 2048,
     "D:\\", "D:\\plix.cfg", true},
    {"found nowhere names the exe folder", "C:\\Users\\me", "D:\\plix\\plixcfg.exe", {}, 2048,
     "D:\\plix\\", "D:\\plix\\plix.cfg", false},
    {"exe path without a backslash is left whole", "C:\\Users\\me", "plixcfg.exe",
     {"plixcfg.exeplix.cfg"}, 2048, "plixcfg.exe", "plixcfg.exeplix.cfg", true},
    {"Shift-JIS 0x5C names: current directory", "C:\\" SO "\\" HYOU, nullptr,
     {"C:\\" SO "\\" HYOU "\\plix.cfg"}, 2048,
     "C:\\" SO "\\" HYOU "\\", "C:\\" SO "\\" HYOU "\\plix.cfg", true},
    {"Shift-JIS 0x5C names: exe folder", "C:\\Users\\me", "C:\\" HYOU "\\" SO "\\plixcfg.exe",
     {"C:\\" HYOU "\\" SO "\\plix.cfg"}, 2048,
     "C:\\" HYOU "\\" SO "\\", "C:\\" HYOU "\\" SO "\\plix.cfg", true},
    {"exe file named with 0x5C bytes", nullptr, "C:\\plix\\" HYOU ".exe",
     {"C:\\plix\\plix.cfg"}, 2048, "C:\\plix\\", "C:\\plix\\plix.cfg", true},
    {"empty current directory is the root", "", nullptr, {"\\plix.cfg"}, 2048,
     "\\", "\\plix.cfg", true},
    {"unknown current directory", nullptr, "D:\\plix\\plixcfg.exe", {"D:\\plix\\plix.cfg"}, 2048,
     "D:\\plix\\", "D:\\plix\\plix.cfg", true},
    {"both unknown", nullptr, nullptr, {}, 2048, "", "", false},
    // "C:\ab\plix.cfg" takes 15 bytes with its NUL.
    {"path that just fits", "C:\\ab", nullptr, {"C:\\ab\\plix.cfg"}, 15,
     "C:\\ab\\", "C:\\ab\\plix.cfg", true},
    {"current path one byte too long", "C:\\abc", "D:\\a.exe",
     {"C:\\abc\\plix.cfg", "D:\\plix.cfg"}, 15, "D:\\", "D:\\plix.cfg", true},
    {"exe path too long", "C:\\abc", "D:\\abcdef\\a.exe", {"D:\\abcdef\\plix.cfg"}, 15, "", "",
     false},
};

TEST(CfgLocationTest, Table) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    existing = &row.files;
    asked.clear();
    // A marker after the room shows that nothing is written past it.
    std::string folder(row.room + 8, '#'), path(row.room + 8, '#');
    const bool found =
        LocateCfg(row.currentDir, row.exePath, Exists, &folder[0], &path[0], row.room);
    EXPECT_EQ(found, row.found);
    EXPECT_STREQ(folder.c_str(), row.folder);
    EXPECT_STREQ(path.c_str(), row.path);
    // Compared by offset, because the string checks above stop at the first NUL.
    EXPECT_EQ(folder.substr(row.room), std::string(8, '#'));
    EXPECT_EQ(path.substr(row.room), std::string(8, '#'));
    // Only whole candidate paths are asked about, the current one first.
    for (const std::string& p : asked) EXPECT_EQ(p.substr(p.size() - 8), "plix.cfg") << p;
    // rfind from 0 is a prefix test: a file found under the current directory must end the search
    // after one question. An empty currentDir is a prefix of any path, so its row is checked too.
    if (row.currentDir && row.found && std::string(row.path).rfind(row.currentDir, 0) == 0) {
      EXPECT_EQ(asked.size(), 1u);
    }
  }
}

}  // namespace
