#include "app/ui_language.h"

namespace {

// LANGIDs as Windows defines them (winnt.h), spelled out so the table is
// portable.
constexpr uint16_t kLangEnglish = 0x09;
constexpr uint16_t kLangJapanese = 0x11;
constexpr uint16_t kLangChinese = 0x04;
constexpr uint16_t kLangKorean = 0x12;
constexpr uint16_t kSubDefault = 0x01;
constexpr uint16_t kSubUs = 0x01;
constexpr uint16_t kSubPrc = 0x02, kSubSingapore = 0x04;
constexpr uint16_t kSubTaiwan = 0x01, kSubHongKong = 0x03, kSubMacao = 0x05;
// zh-Hans and zh-Hant without a country: 0x0004 and 0x7C04.
constexpr uint16_t kSubNeutral = 0x00, kSubHantNeutral = 0x1F;

constexpr uint16_t MakeLang(uint16_t primary, uint16_t sub) {
  return static_cast<uint16_t>(sub << 10 | primary);
}

// The tags, and their order, are those of res/lang/languages.txt, which
// gives each its locale and font under Wine (language_resources_tests checks
// the two agree).
const UiLanguage kLanguages[] = {
    {"en", MakeLang(kLangEnglish, kSubUs), kLangEnglish, 0, {}},
    {"ja", MakeLang(kLangJapanese, kSubDefault), kLangJapanese, 0, {}},
    {"zh-Hans", MakeLang(kLangChinese, kSubPrc), kLangChinese, 3, {kSubPrc, kSubSingapore, kSubNeutral}},
    {"zh-Hant", MakeLang(kLangChinese, kSubTaiwan), kLangChinese, 4,
     {kSubTaiwan, kSubHongKong, kSubMacao, kSubHantNeutral}},
    {"ko", MakeLang(kLangKorean, kSubDefault), kLangKorean, 0, {}},
};

bool Serves(const UiLanguage& language, uint16_t primary, uint16_t sub) {
  if (language.primaryLanguage != primary) return false;
  if (language.subLanguageCount == 0) return true;
  for (std::size_t i = 0; i < language.subLanguageCount; ++i) {
    if (language.subLanguages[i] == sub) return true;
  }
  return false;
}

}  // namespace

const UiLanguage* UiLanguages(std::size_t* count) {
  *count = sizeof kLanguages / sizeof kLanguages[0];
  return kLanguages;
}

const UiLanguage& UiLanguageFor(uint16_t userLanguage) {
  const uint16_t primary = userLanguage & 0x3FF;
  const uint16_t sub = userLanguage >> 10;
  for (const UiLanguage& language : kLanguages) {
    if (Serves(language, primary, sub)) return language;
  }
  return kLanguages[0];
}

bool StringFromBlock(const uint16_t* block, std::size_t words, unsigned index,
                     const uint16_t** text, std::size_t* length) {
  if (index > 15) return false;
  std::size_t at = 0;
  for (unsigned i = 0;; ++i) {
    if (at >= words) return false;
    const std::size_t size = block[at++];
    if (size > words - at) return false;
    if (i == index) {
      *text = block + at;
      *length = size;
      return true;
    }
    at += size;
  }
}
