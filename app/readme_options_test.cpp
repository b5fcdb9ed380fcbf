// The players' read-mes (release/README-*.txt) against the tool: each
// option of their table, in the catalogue's order, with its section and
// key, the number each choice writes and the choice's name as the dialog of
// the read-me's language shows it, the default, what a missing key and
// what other numbers read as, and the companion writes. A read-me that
// names a key, a value or a button the tool does not have fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue.h"
#include "app/resource.h"
#include "tests/dialog_resource.h"
#include "tests/test_support.h"

namespace {

std::string HostPath(const std::string& path) {
#ifdef _WIN32
  // Under Wine the source tree is reached through the Z: drive.
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}

// How one read-me writes its table.
struct ReadmeLanguage {
  const char* file;  // in release/
  const char* resTag;
  uint16_t language;
  const char* defaultMark;  // beside the choice "Restore defaults" picks
  const char* missingMark;  // beside the choice a missing key reads as
  const char* markSeparator;
  const char* unticked;  // a check box's two choices
  const char* ticked;
  const char* otherBefore;  // "Other numbers read as <choice>."
  const char* otherAfter;
};

// Names the case's read-me in test names and messages.
void PrintTo(const ReadmeLanguage& readme, std::ostream* out) { *out << readme.file; }

const ReadmeLanguage kReadmes[] = {
    {"README-en.txt", "en", 0x0409, "default", "if missing", ", ", "not ticked", "ticked",
     "Other numbers read as ", "."},
    {"README-ja.txt", "ja", 0x0411, "初期設定", "キーがないとき", "、", "チェックなし", "チェックあり",
     "ほかの数値は「", "」として読まれます。"},
};

struct ValueLine {
  int number = 0;
  std::string choice;
  std::vector<std::string> marks;
};

struct ReadmeOption {
  int line = 0;
  std::string title, section, key;
  std::vector<ValueLine> values;
  std::string other;  // the choice other numbers read as
  std::string text;   // what it does
};

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// An option: its title at the line's start and its key at the end of that
// line or alone on the next; then, indented by four, its choices (number,
// name, marks after two spaces or more, or alone on a line indented
// further), the line on other numbers and the text, up to a blank line.
std::vector<ReadmeOption> ParseOptions(const std::vector<std::string>& lines, const ReadmeLanguage& readme) {
  static const std::regex titleAndKey(R"(^(\S.*\S) {2,}\[([A-Z_]+)\] ([A-Z_]+)$)");
  static const std::regex keyAlone(R"(^ +\[([A-Z_]+)\] ([A-Z_]+)$)");
  static const std::regex value(R"(^    (-?[0-9]+)  (.*?)(?: {2,}(\S.*))?$)");
  static const std::regex marksAlone(R"(^ {8,}(\S.*)$)");
  std::vector<ReadmeOption> options;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ReadmeOption option;
    option.line = static_cast<int>(i) + 1;
    if (std::regex_match(lines[i], m, titleAndKey)) {
      option.title = m[1];
      option.section = m[2];
      option.key = m[3];
    } else if (!lines[i].empty() && lines[i][0] != ' ' && i + 1 < lines.size() &&
               std::regex_match(lines[i + 1], m, keyAlone)) {
      option.title = lines[i];
      option.section = m[1];
      option.key = m[2];
      ++i;
    } else {
      continue;
    }
    for (++i; i < lines.size() && !lines[i].empty(); ++i) {
      const std::string& line = lines[i];
      if (std::regex_match(line, m, value)) {
        option.values.push_back({std::stoi(m[1]), m[2], {}});
        if (m[3].matched) option.values.back().marks = Split(m[3], readme.markSeparator);
      } else if (!option.values.empty() && option.other.empty() && option.text.empty() &&
                 std::regex_match(line, m, marksAlone)) {
        option.values.back().marks = Split(m[1], readme.markSeparator);
      } else if (StartsWith(line, std::string("    ") + readme.otherBefore)) {
        std::string rest = line.substr(4 + std::string(readme.otherBefore).size());
        const std::string after = readme.otherAfter;
        if (rest.size() >= after.size() && rest.compare(rest.size() - after.size(), after.size(), after) == 0)
          option.other = rest.substr(0, rest.size() - after.size());
        else
          option.other = "<no \"" + after + "\" at the end of: " + line + ">";
      } else {
        option.text += line + "\n";
      }
    }
    options.push_back(option);
  }
  return options;
}

// The dialog's text of each button, as the player sees it (no '&').
struct DialogTexts {
  DialogTemplate dialog;
  std::string Of(int id) const {
    for (const DialogControl& control : dialog.controls) {
      if (control.id != id) continue;
      std::string text;
      const std::string raw = Utf8(control.text.text);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&' && i + 1 < raw.size()) ++i;
        text += raw[i];
      }
      return text;
    }
    return "<no control " + std::to_string(id) + ">";
  }
};

::testing::AssertionResult LoadDialog(const ReadmeLanguage& readme, DialogTexts* texts) {
  std::string bytes;
  const std::string path = HostPath(std::string(PLIX_LANGUAGE_RES_DIR "/") + readme.resTag + ".res");
  if (!ReadFileBytes(path, bytes)) return ::testing::AssertionFailure() << "cannot read " << path;
  std::vector<ResourceEntry> entries;
  if (!ParseResFile(bytes, &entries)) return ::testing::AssertionFailure() << path << " is no .res file";
  const ResourceEntry* entry = FindEntry(entries, kResourceDialog, IDD_SETTINGS, readme.language);
  if (!entry || !ParseDialogTemplate(entry->data, &texts->dialog))
    return ::testing::AssertionFailure() << path << " has no dialog " << IDD_SETTINGS;
  return ::testing::AssertionSuccess();
}

// The number a row's value is written as.
int Stored(const SettingRow& row, int value) {
  for (int b = 0; b < row.buttonCount; ++b) {
    if (row.buttons[b].value == value) return row.buttons[b].stored;
  }
  return value;
}

std::vector<int> Marked(const ReadmeOption& option, const std::string& mark) {
  std::vector<int> numbers;
  for (const ValueLine& v : option.values) {
    for (const std::string& m : v.marks) {
      if (m == mark) numbers.push_back(v.number);
    }
  }
  return numbers;
}

class ReadmeOptionsTest : public ::testing::TestWithParam<ReadmeLanguage> {};

TEST_P(ReadmeOptionsTest, TableIsTheCatalogue) {
  const ReadmeLanguage& readme = GetParam();
  std::string bytes;
  const std::string path = HostPath(std::string(PLIX_RELEASE_DIR "/") + readme.file);
  ASSERT_TRUE(ReadFileBytes(path, bytes)) << "cannot read " << path;
  DialogTexts texts;
  ASSERT_TRUE(LoadDialog(readme, &texts));

  const std::vector<ReadmeOption> options = ParseOptions(Lines(bytes), readme);
  const auto& catalogue = SettingCatalogue();
  ASSERT_EQ(options.size(), catalogue.size()) << readme.file << ": one option for each setting";
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const SettingRow& row = catalogue[i];
    const ReadmeOption& option = options[i];
    SCOPED_TRACE(std::string(readme.file) + ":" + std::to_string(option.line) + ": " + option.title);
    EXPECT_EQ(option.section, row.section);
    EXPECT_EQ(option.key, row.key);

    // The choices, in the dialog's order, by the dialog's names.
    std::vector<std::pair<int, std::string>> want, have;
    if (row.kind == SettingKind::CheckBox) {
      EXPECT_EQ(option.title, texts.Of(row.buttons[0].id)) << "the box's own text as the title";
      want = {{0, readme.unticked}, {1, readme.ticked}};
    } else {
      for (int b = 0; b < row.buttonCount; ++b) want.push_back({row.buttons[b].stored, texts.Of(row.buttons[b].id)});
    }
    for (const ValueLine& v : option.values) have.push_back({v.number, v.choice});
    EXPECT_EQ(have, want);

    for (const ValueLine& v : option.values) {
      for (const std::string& m : v.marks) {
        EXPECT_TRUE(m == readme.defaultMark || m == readme.missingMark) << "unknown mark \"" << m << "\"";
      }
    }
    EXPECT_EQ(Marked(option, readme.defaultMark), std::vector<int>{Stored(row, row.defaultValue)})
        << "\"" << readme.defaultMark << "\": what Restore defaults picks";
    EXPECT_EQ(Marked(option, readme.missingMark), std::vector<int>{Stored(row, row.missingValue)})
        << "\"" << readme.missingMark << "\": what a missing key reads as";

    // A number no choice writes folds to 1, or for this one row kind to 0.
    const int otherValue = row.folding == SettingFolding::NonZeroIsOne ? 1 : 0;
    std::string otherChoice = row.kind == SettingKind::CheckBox ? (otherValue ? readme.ticked : readme.unticked) : "";
    for (int b = 0; row.kind == SettingKind::Radio && b < row.buttonCount; ++b) {
      if (row.buttons[b].value == otherValue) otherChoice = texts.Of(row.buttons[b].id);
    }
    EXPECT_EQ(option.other, otherChoice) << "what other numbers read as";

    // Each companion write is named as the file gets it, and no other.
    for (int c = 0; c < row.companionCount; ++c) {
      const std::string write = std::string(row.companions[c].key) + "=" + std::to_string(row.companions[c].value);
      EXPECT_NE(option.text.find(write), std::string::npos) << "the text does not name the write " << write;
    }
    if (row.companionCount == 0) {
      EXPECT_EQ(option.text.find('='), std::string::npos) << "a write this row does not make:\n" << option.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Readmes, ReadmeOptionsTest, ::testing::ValuesIn(kReadmes),
                         [](const ::testing::TestParamInfo<ReadmeLanguage>& info) {
                           return std::string(info.param.resTag);
                         });

}  // namespace
