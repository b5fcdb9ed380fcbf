// A program of another project built against the installed package: the
// text library's routines and an edit of a file through the store, each
// checked. usage: plix_consumer FOLDER (an existing, writable folder)
#include <cstdio>
#include <cstring>
#include <string>

#include "cfgstore/file_access.h"
#include "cfgstore/lines.h"
#include "cfgstore/profile.h"
#include "textutil/format.h"
#include "textutil/fullwidth.h"
#include "textutil/sjis.h"

namespace {

int failures = 0;

// A failed check is counted and the run goes on, so one run reports several failures; main turns
// the count into the exit code.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "plix_consumer: %s\n", what);
  ++failures;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression, so the file is closed after a short write too, and an
  // error while flushing the last bytes counts as a failure.
  return std::fclose(f) == 0 && ok;
}

std::string ReadFile(const std::string& path) {
  size_t size = 0;
  char* block = ReadWholeFile(path.c_str(), &size);
  // This text differs from the one Store expects, so a failed read fails the comparison there.
  if (!block) return "<unreadable>";
  std::string bytes(block, size);
  FreeBlock(block);
  return bytes;
}

void TextLibrary() {
  char text[64];
  FormatText(text, "%d:%d3|%s", 42, 7, "ok");  // the width follows the letter
  Check(std::strcmp(text, "42:  7|ok") == 0, "FormatText");
  Check(SjisEqualNoCase("Sound_Info", "SOUND_INFO"), "SjisEqualNoCase");
  int value = 0;
  Check(ParseInteger("0x10", &value) && value == 16, "ParseInteger");
  // Two letters become four bytes of Shift_JIS, so the 2 returned is not the byte length of the
  // result.
  Check(ToFullWidth(text, "A1") == 2 && std::strcmp(text, "\x82\x60\x82\x50") == 0, "ToFullWidth");
}

void Store(const std::string& folder) {
  const std::string path = folder + "/plix.cfg";
  Check(WriteFile(path, "; kept\r\n[SOUND_INFO]\r\nSOUND_QUALITY=0\r\n"), "cannot write the file");
  CfgReset();
  Check(CfgLoad(path.c_str()) && !CfgReadFailed(), "CfgLoad");
  // The default of 7 differs from the stored 0, so a 0 shows that the key was found, though the
  // section is asked for in lower case.
  Check(CfgReadInt("sound_info", "SOUND_QUALITY", 7, path.c_str()) == 0, "CfgReadInt");
  // The first write changes a value in place; the second names a section the file lacks, which the
  // saved text must show at the end.
  CfgWriteString("SOUND_INFO", "SOUND_QUALITY", "1", path.c_str());
  CfgWriteString("WINDOW_STATUS", "WINDOW_MODE", "3", path.c_str());
  Check(CfgFlush(), "CfgFlush");
  Check(ReadFile(path) ==
            "; kept\r\n[SOUND_INFO]\r\nSOUND_QUALITY=1\r\n[WINDOW_STATUS]\r\nWINDOW_MODE=3\r\n",
        "the saved file");
  std::remove(path.c_str());

  const char text[] = "A\r\nB";
  // sizeof counts the closing zero as well: 5 - 1 leaves the 4 bytes of text.
  CfgLine* head = CfgParseLines(text, sizeof text - 1);
  Check(CfgInsertLine(head, head, "between") != nullptr, "CfgInsertLine");
  size_t length = 0;
  char* joined = CfgJoinLines(head, &length);
  Check(joined && std::string(joined, length) == "A\r\nbetween\r\nB\r\n", "CfgJoinLines");
  FreeBlock(joined);
  CfgFreeList(head);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a wrong call, apart from the 1 of a failed check.
  if (argc != 2) {
    std::fprintf(stderr, "usage: plix_consumer FOLDER\n");
    return 2;
  }
  TextLibrary();
  Store(argv[1]);
  if (failures == 0) std::printf("plix_consumer: passed\n");
  return failures == 0 ? 0 : 1;
}
