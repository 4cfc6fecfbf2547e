/// @file
/// The 97 channel languages and the code table that maps them to and from their codes.
#pragma once

#include <string>

#include "feed/export.h"

namespace simplerss {

/// Ordinals 0 to 95 each stand for one language code; langX (96) is a language outside the
/// table, whose text the channel keeps in XLang.
enum TLanguages : int {
  langAF,
  langSQ,
  langEU,
  langBE,
  langBG,
  langCA,
  langZH_CN,
  langZH_TW,
  langHR,
  langCS,
  langDA,
  langNL,
  langNL_BE,
  langNL_NL,
  langEN,
  langEN_AU,
  langEN_BZ,
  langEN_CA,
  langEN_IE,
  langEN_JM,
  langEN_NZ,
  langEN_PH,
  langEN_ZA,
  langEN_TT,
  langEN_GB,
  langEN_US,
  langEN_ZW,
  langET,
  langFO,
  langFI,
  langFR,
  langFR_BE,
  langFR_CA,
  langFR_FR,
  langFR_LU,
  langFR_MC,
  langFR_CH,
  langGL,
  langGD,
  langDE,
  langDE_AT,
  langDE_DE,
  langDE_LI,
  langDE_LU,
  langDE_CH,
  langEL,
  langHAW,
  langHU,
  langIS,
  langIN,
  langGA,
  langIT,
  langIT_IT,
  langIT_CH,
  langJA,
  langKO,
  langMK,
  langNO,
  langPL,
  langPT,
  langPT_BR,
  langPT_PT,
  langRO,
  langRO_MO,
  langRO_RP,
  langRU,
  langRU_MO,
  langRU_RU,
  langSR,
  langSK,
  langSL,
  langES,
  langES_AR,
  langES_BO,
  langES_CL,
  langES_CO,
  langES_CR,
  langES_DO,
  langES_EC,
  langES_SV,
  langES_GT,
  langES_HN,
  langES_MX,
  langES_NI,
  langES_PA,
  langES_PY,
  langES_PE,
  langES_PR,
  langES_ES,
  langES_UY,
  langES_VE,
  langSV,
  langSV_FI,
  langSV_SE,
  langTR,
  langUK,
  langX
};

/// The enumerator of an exact, case-sensitive code ("en-us" gives langEN_US); langX for
/// anything else, the empty text and other letter cases included. Never throws.
SIMPLERSS_API TLanguages StrToLanguage(const std::string& code);
/// The code of a language ("en" for langEN); the empty text for langX.
SIMPLERSS_API const std::string& LanguageToStr(TLanguages language);
/// The enumerator's name ("langEN_US", "langX").
SIMPLERSS_API std::string LanguageName(TLanguages language);

}  // namespace simplerss
