// The language code table, read in both directions: code to enumerator and back.
#include "feed/model/languages.h"

#include <array>

#include "feed/model/text.h"

namespace simplerss {

namespace {

// Codes by ordinal; langX (the last enumerator) has none.
const std::array<std::string, langX> kCodes = {
    "af",    "sq",    "eu",    "be",    "bg",    "ca",    "zh-cn", "zh-tw", "hr",    "cs",
    "da",    "nl",    "nl-be", "nl-nl", "en",    "en-au", "en-bz", "en-ca", "en-ie", "en-jm",
    "en-nz", "en-ph", "en-za", "en-tt", "en-gb", "en-us", "en-zw", "et",    "fo",    "fi",
    "fr",    "fr-be", "fr-ca", "fr-fr", "fr-lu", "fr-mc", "fr-ch", "gl",    "gd",    "de",
    "de-at", "de-de", "de-li", "de-lu", "de-ch", "el",    "haw",   "hu",    "is",    "in",
    "ga",    "it",    "it-it", "it-ch", "ja",    "ko",    "mk",    "no",    "pl",    "pt",
    "pt-br", "pt-pt", "ro",    "ro-mo", "ro-rp", "ru",    "ru-mo", "ru-ru", "sr",    "sk",
    "sl",    "es",    "es-ar", "es-bo", "es-cl", "es-co", "es-cr", "es-do", "es-ec", "es-sv",
    "es-gt", "es-hn", "es-mx", "es-ni", "es-pa", "es-py", "es-pe", "es-pr", "es-es", "es-uy",
    "es-ve", "sv",    "sv-fi", "sv-se", "tr",    "uk"};

bool InTable(TLanguages language) { return language >= 0 && language < langX; }

}  // namespace

TLanguages StrToLanguage(const std::string& code) {
  for (size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return static_cast<TLanguages>(i);
  return langX;
}

const std::string& LanguageToStr(TLanguages language) {
  static const std::string kNoCode;
  return InTable(language) ? kCodes[static_cast<size_t>(language)] : kNoCode;
}

std::string LanguageName(TLanguages language) {
  if (!InTable(language)) return "langX";
  // The enumerator is named after its code: "zh-cn" is langZH_CN.
  std::string name = "lang";
  for (char c : kCodes[static_cast<size_t>(language)]) name += c == '-' ? '_' : ToUpperAscii(c);
  return name;
}

}  // namespace simplerss
