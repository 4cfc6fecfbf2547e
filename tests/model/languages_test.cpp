// The language code table in both directions.
#include "feed/model/languages.h"

#include <gtest/gtest.h>

#include <set>

#include "feed/model/text.h"

namespace simplerss {
namespace {

// Checks the table that pairs language codes with enumerators, in both directions. StrToLanguage
// answers langX for any text it does not know, and the same langX, at ordinal 96, ends the range
// of real languages and bounds the loop over them. The ordinals are part of what is tested, so
// inserting or moving an enumerator breaks the table test.
TEST(Languages, StrToLanguageMatchesWholeCodesExactly) {
  const std::pair<const char*, TLanguages> cases[] = {
      {"en-us", langEN_US}, {"haw", langHAW}, {"af", langAF},     {"uk", langUK},
      {"zh-cn", langZH_CN}, {"en", langEN},   {"EN-US", langX},   {"en_us", langX},
      {" en", langX},       {"en ", langX},   {"", langX},        {"xx", langX},
      {"e", langX},         {"en-u", langX},  {"en-us-x", langX}, {"langEN", langX},
  };
  // The names are compared, not the enumerators, so that a failure prints something readable.
  for (const auto& [code, language] : cases)
    EXPECT_EQ(LanguageName(StrToLanguage(code)), LanguageName(language)) << "'" << code << "'";
}

TEST(Languages, EveryCodeRoundTripsAndNamesItsEnumerator) {
  std::set<std::string> codes;
  for (int ordinal = 0; ordinal < langX; ++ordinal) {
    const auto language = static_cast<TLanguages>(ordinal);
    const std::string& code = LanguageToStr(language);
    // An assertion that ends the test, as the checks after it make no sense for a missing code.
    ASSERT_FALSE(code.empty()) << ordinal;
    EXPECT_EQ(StrToLanguage(code), language) << code;
    codes.insert(code);
    std::string name = "lang";
    // For "zh-tw" this builds "langZH_TW".
    for (char c : code) name += c == '-' ? '_' : ToUpperAscii(c);
    EXPECT_EQ(LanguageName(language), name);
  }
  // The set drops duplicates, so 96 entries prove that no two languages share a code.
  EXPECT_EQ(codes.size(), 96u);
}

TEST(Languages, TableHoldsTheCodesAtTheirOrdinals) {
  const std::pair<TLanguages, const char*> cases[] = {
      {langAF, "af"},       {langZH_TW, "zh-tw"}, {langNL_NL, "nl-nl"}, {langEN_ZW, "en-zw"},
      {langDE_CH, "de-ch"}, {langIN, "in"},       {langRO_RP, "ro-rp"}, {langES_SV, "es-sv"},
      {langES_VE, "es-ve"}, {langSV_SE, "sv-se"}, {langUK, "uk"},
  };
  for (const auto& [language, code] : cases) EXPECT_EQ(LanguageToStr(language), code);
  EXPECT_EQ(static_cast<int>(langHAW), 46);
  EXPECT_EQ(static_cast<int>(langX), 96);
}

TEST(Languages, LangXHasNoCode) {
  EXPECT_EQ(LanguageToStr(langX), "");
  EXPECT_EQ(LanguageName(langX), "langX");
  EXPECT_EQ(LanguageName(langEN_US), "langEN_US");
}

}  // namespace
}  // namespace simplerss
