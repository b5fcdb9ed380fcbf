// Each language's script as the resource compiler leaves it, against the
// Japanese one, the catalogue and the language table: a language that lacks
// a string, moves a button or keeps an English text fails here, in seconds,
// not only in a Wine session of that language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/catalogue.h"
#include "app/resource.h"
#include "app/ui_language.h"
#include "plixcfg_version.h"
#include "tests/dialog_resource.h"
#include "tests/japanese_texts.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kTypeMask = 0x0F;        // BS_TYPEMASK
constexpr uint32_t kAutoCheck = 0x03;       // BS_AUTOCHECKBOX
constexpr uint32_t kAutoRadio = 0x09;       // BS_AUTORADIOBUTTON
constexpr int kButtonClass = 0x80;

std::string HostPath(const std::string& path) {
#ifdef _WIN32
  // Under Wine the build tree is reached through the Z: drive.
  if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
  return path;
}

struct TableRow {
  std::string tag, locale, package;
  std::vector<std::string> faces;  // face=stand-in
};

std::vector<TableRow> LanguageTable() {
  std::vector<TableRow> rows;
  std::string text;
  if (!ReadFileBytes(HostPath(PLIX_LANGUAGE_RC_DIR "/languages.txt"), text)) return rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    if (fields.size() < 3) {
      ADD_FAILURE() << "a row of the language table without its three fields: " << line;
      continue;
    }
    rows.push_back({fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}});
  }
  return rows;
}

// One language's compiled script.
struct Compiled {
  std::string tag;
  uint16_t language = 0;
  std::vector<ResourceEntry> entries;
  DialogTemplate dialog;
  std::map<int, std::u16string> strings;
};

::testing::AssertionResult Compile(const std::string& tag, Compiled* out) {
  out->tag = tag;
  std::size_t count = 0;
  const UiLanguage* languages = UiLanguages(&count);
  const UiLanguage* row = std::find_if(languages, languages + count,
                                       [&](const UiLanguage& l) { return tag == l.tag; });
  if (row == languages + count) return ::testing::AssertionFailure() << tag << ": no row in app/ui_language.cpp";
  out->language = row->resourceLanguage;
  std::string bytes;
  const std::string path = HostPath(PLIX_LANGUAGE_RES_DIR "/" + tag + ".res");
  if (!ReadFileBytes(path, bytes)) return ::testing::AssertionFailure() << "cannot read " << path;
  if (!ParseResFile(bytes, &out->entries)) return ::testing::AssertionFailure() << path << " is no .res file";
  const ResourceEntry* dialog = FindEntry(out->entries, kResourceDialog, IDD_SETTINGS, out->language);
  if (!dialog) {
    return ::testing::AssertionFailure() << tag << ": no dialog " << IDD_SETTINGS << " in language 0x"
                                         << std::hex << out->language << " (its LANGUAGE line)";
  }
  if (!ParseDialogTemplate(dialog->data, &out->dialog)) {
    return ::testing::AssertionFailure() << tag << ": dialog " << IDD_SETTINGS << " does not parse";
  }
  for (const auto& [id, text] : StringsOf(out->entries, out->language)) out->strings[id] = text;
  return ::testing::AssertionSuccess();
}

class LanguageResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    compiled_ = new std::vector<Compiled>;
    for (const TableRow& row : LanguageTable()) {
      Compiled c;
      const ::testing::AssertionResult ok = Compile(row.tag, &c);
      if (!ok) {
        problems_ += std::string(ok.message()) + "\n";
        continue;
      }
      compiled_->push_back(std::move(c));
    }
  }
  static void TearDownTestSuite() {
    delete compiled_;
    compiled_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(problems_, "");
    ASSERT_FALSE(compiled_->empty()) << "no language table";
  }
  static const Compiled& Named(const std::string& tag) {
    for (const Compiled& c : *compiled_)
      if (c.tag == tag) return c;
    ADD_FAILURE() << "no language " << tag;
    return compiled_->front();
  }

  static std::vector<Compiled>* compiled_;
  static std::string problems_;
};

std::vector<Compiled>* LanguageResources::compiled_ = nullptr;
std::string LanguageResources::problems_;

std::string TextOf(const DialogControl& c) { return c.text.ordinal < 0 ? Utf8(c.text.text) : "#" + std::to_string(c.text.ordinal); }

// The table, the tool's list of languages, the texts in res/lang and what
// the exe's script includes name the same languages, each spelt one way.
TEST(LanguageTable, NamesTheToolsLanguagesAndTheirScripts) {
  const std::vector<TableRow> table = LanguageTable();
  ASSERT_FALSE(table.empty()) << "cannot read " << PLIX_LANGUAGE_RC_DIR "/languages.txt";
  std::size_t count = 0;
  const UiLanguage* languages = UiLanguages(&count);
  std::vector<std::string> tool, listed;
  for (std::size_t i = 0; i < count; ++i) tool.push_back(languages[i].tag);
  for (const TableRow& row : table) listed.push_back(row.tag);
  EXPECT_EQ(listed, tool) << "res/lang/languages.txt and app/ui_language.cpp list other languages";

  std::set<std::string> texts;
  for (const auto& entry : fs::directory_iterator(fs::u8path(HostPath(PLIX_LANGUAGE_RC_DIR)))) {
    if (entry.path().extension() == ".txt" && entry.path().filename() != "languages.txt")
      texts.insert(entry.path().stem().u8string());
  }
  EXPECT_EQ(texts, std::set<std::string>(listed.begin(), listed.end())) << "the texts files in res/lang";
  // Only what res/plixcfg.rc includes reaches the exe.
  std::string exeScript;
  ASSERT_TRUE(ReadFileBytes(HostPath(PLIX_LANGUAGE_RC_DIR "/../plixcfg.rc"), exeScript));
  for (const std::string& tag : listed) {
    EXPECT_NE(exeScript.find("\n#include \"lang/" + tag + ".rc\""), std::string::npos)
        << "res/plixcfg.rc does not include lang/" << tag << ".rc";
  }

  for (const TableRow& row : table) {
    SCOPED_TRACE(row.tag);
    const std::string suffix = ".UTF-8";
    EXPECT_TRUE(row.locale.size() > suffix.size() && row.locale.find('_') == 2 &&
                row.locale.compare(row.locale.size() - suffix.size(), suffix.size(), suffix) == 0)
        << "locale \"" << row.locale << "\": a UTF-8 locale such as ja_JP.UTF-8";
    EXPECT_FALSE(row.package.empty()) << "no font package";
    for (const std::string& face : row.faces) {
      const auto eq = face.find('=');
      EXPECT_TRUE(eq != std::string::npos && eq > 0 && eq + 1 < face.size()) << "face \"" << face << "\"";
    }
  }
}

// Wine has none of the faces the dialogs ask for: each is given a stand-in.
TEST_F(LanguageResources, EachDialogFaceHasItsStandIn) {
  for (const TableRow& row : LanguageTable()) {
    const std::string face = Utf8(Named(row.tag).dialog.fontFace);
    const bool mapped = std::any_of(row.faces.begin(), row.faces.end(),
                                    [&](const std::string& f) { return f.rfind(face + "=", 0) == 0; });
    EXPECT_TRUE(mapped) << row.tag << ": its face \"" << face
                        << "\" has no stand-in in res/lang/languages.txt";
  }
}

// The Japanese dialog says what the tool is made to say.
TEST_F(LanguageResources, JapaneseTextsAsWritten) {
  const Compiled& ja = Named("ja");
  EXPECT_EQ(Utf8(ja.dialog.caption), Utf8(kJapaneseCaption));
  const std::pair<int, const char16_t*> statuses[] = {{IDS_STATUS_LOADED, kJapaneseStatusLoaded},
                                                      {IDS_STATUS_MISSING, kJapaneseStatusMissing},
                                                      {IDS_STATUS_APPLIED, kJapaneseStatusApplied}};
  for (const auto& [id, text] : statuses) {
    const auto at = ja.strings.find(id);
    EXPECT_EQ(at == ja.strings.end() ? "<none>" : Utf8(at->second), Utf8(text)) << "string " << id;
  }
  const std::size_t written = std::size(kJapaneseControlTexts);
  EXPECT_EQ(ja.dialog.controls.size(), written) << "tests/japanese_texts.h has a text for each control";
  for (std::size_t i = 0; i < ja.dialog.controls.size() && i < written; ++i) {
    EXPECT_EQ(TextOf(ja.dialog.controls[i]), Utf8(kJapaneseControlTexts[i])) << "control " << i;
  }
}

// Every dialog as the Japanese one, but its texts and font.
TEST_F(LanguageResources, EveryDialogHasTheJapaneseStructure) {
  const Compiled& ja = Named("ja");
  const std::string version = std::string("[ver.") + PLIX_VERSION_TEXT + "]";
  for (const Compiled& c : *compiled_) {
    SCOPED_TRACE(c.tag);
    const DialogTemplate& d = c.dialog;
    EXPECT_EQ(d.style, ja.dialog.style);
    EXPECT_EQ(d.exStyle, ja.dialog.exStyle);
    EXPECT_EQ(std::vector<int>({d.x, d.y, d.w, d.h}),
              std::vector<int>({ja.dialog.x, ja.dialog.y, ja.dialog.w, ja.dialog.h}));
    EXPECT_EQ(d.fontSize, ja.dialog.fontSize);
    EXPECT_FALSE(d.fontFace.empty());
    const std::string caption = Utf8(d.caption);
    EXPECT_TRUE(caption.size() > version.size() &&
                caption.compare(caption.size() - version.size(), version.size(), version) == 0)
        << "caption \"" << caption << "\" does not end in " << version;
    ASSERT_EQ(d.controls.size(), ja.dialog.controls.size()) << "controls";
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
      const DialogControl& a = d.controls[i];
      const DialogControl& j = ja.dialog.controls[i];
      SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(j.id) + ", \"" + TextOf(j) + "\")");
      EXPECT_EQ(a.id, j.id);
      EXPECT_EQ(a.windowClass.ordinal, j.windowClass.ordinal);
      EXPECT_EQ(a.style, j.style) << std::hex << "style 0x" << a.style << ", Japanese 0x" << j.style;
      EXPECT_EQ(a.exStyle, j.exStyle);
      // A width follows its text's length in the language; the room it
      // has is checked where the text is drawn, in each language's session.
      EXPECT_EQ(std::vector<int>({a.x, a.y, a.h}), std::vector<int>({j.x, j.y, j.h}))
          << "position and height";
      EXPECT_LE(a.x + a.w, d.w) << "wider than the dialog";
      EXPECT_EQ(a.text.ordinal < 0 && !a.text.text.empty(), j.text.ordinal < 0 && !j.text.text.empty())
          << "text \"" << TextOf(a) << "\"";
    }
  }
}

// Every string the Japanese table has is in every table, and nothing else.
TEST_F(LanguageResources, EveryStringInEveryLanguage) {
  const Compiled& ja = Named("ja");
  std::vector<int> ids;
  for (const auto& entry : ja.strings) ids.push_back(entry.first);
  for (const Compiled& c : *compiled_) {
    std::vector<int> has;
    for (const auto& entry : c.strings) has.push_back(entry.first);
    EXPECT_EQ(has, ids) << c.tag << ": string ids";
  }
}

// A text may be the English one only where the Japanese is too: a name
// (DirectSound) that no language translates.
TEST_F(LanguageResources, NoTextLeftInEnglish) {
  const Compiled& en = Named("en");
  const Compiled& ja = Named("ja");
  for (const Compiled& c : *compiled_) {
    if (c.tag == "en") continue;
    SCOPED_TRACE(c.tag);
    EXPECT_NE(c.dialog.caption, en.dialog.caption);
    for (std::size_t i = 0; i < c.dialog.controls.size() && i < en.dialog.controls.size(); ++i) {
      const DialogControl& a = c.dialog.controls[i];
      if (a.id == IDC_STATUS) continue;  // its text is set before the dialog shows
      if (a.text.text == en.dialog.controls[i].text.text) {
        EXPECT_EQ(a.text.text, ja.dialog.controls[i].text.text) << "control " << i << " is in English: \""
                                                                 << TextOf(a) << "\"";
      }
    }
    for (const auto& [id, text] : c.strings) {
      const auto english = en.strings.find(id);
      const auto japanese = ja.strings.find(id);
      if (english != en.strings.end() && text == english->second) {
        EXPECT_TRUE(japanese != ja.strings.end() && japanese->second == text)
            << "string " << id << " is in English: \"" << Utf8(text) << "\"";
      }
    }
  }
}

// The push buttons keep a mnemonic in every language: the keyboard reaches
// them by it.
TEST_F(LanguageResources, PushButtonsHaveMnemonics) {
  for (const Compiled& c : *compiled_) {
    for (const DialogControl& control : c.dialog.controls) {
      if (control.windowClass.ordinal != kButtonClass || (control.style & kTypeMask) > 1) continue;
      const std::u16string& t = control.text.text;
      const auto amp = t.find(u'&');
      EXPECT_TRUE(amp != std::u16string::npos && amp + 1 < t.size() && t[amp + 1] != u'&')
          << c.tag << ": \"" << TextOf(control) << "\" has no mnemonic";
    }
  }
}

// Each button of the catalogue has its hover help, as the push buttons do.
TEST_F(LanguageResources, EveryButtonHasItsHoverHelp) {
  const Compiled& ja = Named("ja");
  std::vector<int> buttons = {IDC_APPLY, IDC_EXIT};
  for (const SettingRow& row : SettingCatalogue())
    for (int i = 0; i < row.buttonCount; ++i) buttons.push_back(row.buttons[i].id);
  for (int id : buttons) EXPECT_EQ(ja.strings.count(IDS_TIP_BASE + id), 1u) << "no hover help for " << id;
}

// The catalogue's buttons are the template's: the same kind, each once, and
// each radio row one auto-radio group of its own.
TEST_F(LanguageResources, CatalogueMatchesTheTemplate) {
  const std::vector<DialogControl>& controls = Named("ja").dialog.controls;
  std::vector<int> groupAt;  // each control's group: a WS_GROUP control starts one
  int group = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (i > 0 && (controls[i].style & kGroup)) ++group;
    groupAt.push_back(group);
  }
  auto kindOf = [](const DialogControl& c) -> uint32_t {
    return c.windowClass.ordinal == kButtonClass ? c.style & kTypeMask : 0xFF;
  };
  std::set<int> rowIds;
  for (const SettingRow& row : SettingCatalogue()) {
    SCOPED_TRACE(row.key);
    const uint32_t want = row.kind == SettingKind::Radio ? kAutoRadio : kAutoCheck;
    std::set<int> ids;
    for (int b = 0; b < row.buttonCount; ++b) ids.insert(row.buttons[b].id);
    rowIds.insert(ids.begin(), ids.end());
    std::set<int> groups;
    for (int id : ids) {
      const auto n = std::count_if(controls.begin(), controls.end(), [&](const DialogControl& c) { return c.id == id; });
      ASSERT_EQ(n, 1) << "the template declares id " << id << " " << n << " times";
      const auto at = std::find_if(controls.begin(), controls.end(), [&](const DialogControl& c) { return c.id == id; });
      EXPECT_EQ(kindOf(*at), want) << "id " << id << ": button style";
      groups.insert(groupAt[static_cast<std::size_t>(at - controls.begin())]);
    }
    if (row.kind != SettingKind::Radio) continue;
    // Clicking one clears exactly the row's others, and the arrow keys walk
    // the whole group: nothing else may be in it.
    ASSERT_EQ(groups.size(), 1u) << "the row's buttons are in several groups";
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (groupAt[i] == *groups.begin()) {
        EXPECT_EQ(ids.count(controls[i].id), 1u) << "control " << i << " (id " << controls[i].id << ") is in the group";
      }
    }
  }
  // And the template has no setting button the catalogue lacks.
  std::set<int> templateIds;
  for (const DialogControl& c : controls) {
    if (kindOf(c) == kAutoRadio || kindOf(c) == kAutoCheck) templateIds.insert(c.id);
  }
  EXPECT_EQ(templateIds, rowIds);
}

// Each row's default is the button the Japanese dialog labels 《初期設定》 or
// 《推奨》, and the missing-key value where none is labelled.
TEST_F(LanguageResources, DefaultsFollowTheLabels) {
  const char* const kMarks[] = {"《初期設定》", "《推奨》"};
  std::map<int, bool> labelled;  // id: its text carries a mark
  int marksInTemplate = 0;
  for (const DialogControl& c : Named("ja").dialog.controls) {
    const std::string text = TextOf(c);
    bool marked = false;
    for (const char* mark : kMarks) marked = marked || text.find(mark) != std::string::npos;
    labelled[c.id] = marked;
    marksInTemplate += marked ? 1 : 0;
  }
  ASSERT_GT(marksInTemplate, 0) << "no labelled button in the Japanese template";

  int marksInRows = 0;
  for (const SettingRow& row : SettingCatalogue()) {
    SCOPED_TRACE(row.key);
    int expected = row.missingValue;
    int marked = 0;
    for (int i = 0; i < row.buttonCount; ++i) {
      ASSERT_TRUE(labelled.count(row.buttons[i].id)) << "id " << row.buttons[i].id << " not in the template";
      if (!labelled[row.buttons[i].id]) continue;
      ++marked;
      expected = row.buttons[i].value;
    }
    EXPECT_LE(marked, 1) << "two buttons labelled as the default";
    EXPECT_EQ(row.defaultValue, expected);
    marksInRows += marked;
  }
  EXPECT_EQ(marksInRows, marksInTemplate) << "a labelled button belongs to no row";
}

// The reader the end-to-end suite shares: a template cut short anywhere is
// refused, never read past its end.
TEST_F(LanguageResources, ACutTemplateIsRefused) {
  const ResourceEntry* entry = FindEntry(Named("ja").entries, kResourceDialog, IDD_SETTINGS, Named("ja").language);
  ASSERT_NE(entry, nullptr);
  DialogTemplate dialog;
  for (std::size_t n = 0; n < entry->data.size(); ++n) {
    const std::string cut = entry->data.substr(0, n);
    EXPECT_FALSE(ParseDialogTemplate(cut, &dialog)) << n << " of " << entry->data.size() << " bytes";
  }
  EXPECT_TRUE(ParseDialogTemplate(entry->data, &dialog));
}

}  // namespace
