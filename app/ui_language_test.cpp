/*
 * Checks the choice of language and the reading of string-table blocks on plain data, with no
 * window or resource. A table of LANGIDs and expected tags drives the choice, and a walk over the
 * language table looks up each row's own LANGID. The block tests build their input with Block and
 * read it through At, which takes the word count separately so that a test can cut a block short.
 */
#include "app/ui_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct ChoiceCase {
  uint16_t userLanguage;
  const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ChoiceCase's namespace; a
// failing case then reads 0411 -> ja instead of a dump of bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  char id[8];
  std::snprintf(id, sizeof id, "%04X", c.userLanguage);
  *os << id << " -> " << c.shown;
}

class UiLanguageForTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(UiLanguageForTest, ChoosesByPrimaryAndSubLanguage) {
  const ChoiceCase& c = GetParam();
  EXPECT_STREQ(UiLanguageFor(c.userLanguage).tag, c.shown) << std::hex << c.userLanguage;
}

// 0x0C04 splits into primary 0x04 and sub-language 3, which must give zh-Hant; 0x1C04 has the same
// primary but sub-language 7, which no row may claim, so it falls back.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiLanguageForTest,
    ::testing::Values(ChoiceCase{0x0411, "ja"},      // Japanese (Japan)
                      ChoiceCase{0x0011, "ja"},      // Japanese, no country
                      ChoiceCase{0x0804, "zh-Hans"},  // Chinese (PRC)
                      ChoiceCase{0x1004, "zh-Hans"},  // Chinese (Singapore)
                      ChoiceCase{0x0004, "zh-Hans"},  // zh-Hans
                      ChoiceCase{0x0404, "zh-Hant"},  // Chinese (Taiwan)
                      ChoiceCase{0x0C04, "zh-Hant"},  // Chinese (Hong Kong SAR)
                      ChoiceCase{0x1404, "zh-Hant"},  // Chinese (Macao SAR)
                      ChoiceCase{0x7C04, "zh-Hant"},  // zh-Hant
                      ChoiceCase{0x0412, "ko"},      // Korean (Korea)
                      ChoiceCase{0x0409, "en"},      // English (United States)
                      ChoiceCase{0x0809, "en"},      // English (United Kingdom)
                      ChoiceCase{0x0407, "en"},      // German: every other language
                      ChoiceCase{0x0419, "en"},      // Russian
                      ChoiceCase{0x0000, "en"},      // neutral
                      ChoiceCase{0x0400, "en"},      // process default
                      ChoiceCase{0x1C04, "en"},      // a Chinese sub-language no script is known for
                      ChoiceCase{0xFFFF, "en"}));

TEST(UiLanguagesTest, EachResourceLanguageServesItself) {
  std::size_t count = 0;
  const UiLanguage* languages = UiLanguages(&count);
  ASSERT_GT(count, 0u);
  EXPECT_STREQ(languages[0].tag, "en") << "the fallback comes first";
  std::set<std::string> tags;
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(tags.insert(languages[i].tag).second) << languages[i].tag << " twice";
    // Compares addresses: the choice must return the table's own row, and a row whose LANGID
    // another row takes first fails here.
    EXPECT_EQ(&UiLanguageFor(languages[i].resourceLanguage), &languages[i]) << languages[i].tag;
  }
}

// A block as the resource compiler lays it out: sixteen counted strings.
std::vector<uint16_t> Block(const std::vector<std::u16string>& strings) {
  std::vector<uint16_t> block;
  for (const std::u16string& s : strings) {
    block.push_back(static_cast<uint16_t>(s.size()));
    block.insert(block.end(), s.begin(), s.end());
  }
  return block;
}

std::u16string At(const std::vector<uint16_t>& block, unsigned index, std::size_t words) {
  const uint16_t* text = nullptr;
  std::size_t length = 0;
  if (!StringFromBlock(block.data(), words, index, &text, &length)) return u"<none>";
  return std::u16string(text, text + length);
}

TEST(StringFromBlockTest, FindsEachEntry) {
  std::vector<std::u16string> strings(16);
  strings[0] = u"設定後、適応ボタンを押して下さい。";
  strings[3] = u"Settings changed.";
  strings[15] = u"last";
  const std::vector<uint16_t> block = Block(strings);
  EXPECT_EQ(At(block, 0, block.size()), strings[0]);
  EXPECT_EQ(At(block, 1, block.size()), u"");
  EXPECT_EQ(At(block, 3, block.size()), strings[3]);
  EXPECT_EQ(At(block, 15, block.size()), u"last");
  EXPECT_EQ(At(block, 16, block.size()), u"<none>");
}

TEST(StringFromBlockTest, StopsAtTheEndOfAShortOrDamagedBlock) {
  std::vector<std::u16string> strings(16);
  strings[2] = u"abc";
  // Words 0 and 1 are the empty entries' lengths, word 2 holds 3 and words 3 to 5 the text, so 5
  // words lose the c and 2 words lose the length itself.
  const std::vector<uint16_t> block = Block(strings);
  // Ends inside entry 2's text, then right before it.
  EXPECT_EQ(At(block, 2, 5), u"<none>");
  EXPECT_EQ(At(block, 2, 2), u"<none>");
  // Entry 1's zero length is the last word left, and an empty string needs nothing after it.
  EXPECT_EQ(At(block, 1, 2), u"");
  EXPECT_EQ(At(block, 0, 0), u"<none>");
  // A length running past the block.
  std::vector<uint16_t> damaged = {0, 0xFFFF, 'x'};
  EXPECT_EQ(At(damaged, 1, damaged.size()), u"<none>");
  EXPECT_EQ(At(damaged, 0, damaged.size()), u"");
}

}  // namespace
