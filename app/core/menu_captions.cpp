// Shortened menu captions.
#include "app/core/menu_captions.h"

#include "feed/model/text.h"

namespace kestrel {

std::string MenuText(std::string_view text) {
  std::string doubled;
  doubled.reserve(text.size());
  for (const char c : text) {
    if (c == '&') doubled += '&';
    doubled += c;
  }
  return doubled;
}

std::string ElideCaption(std::string_view text, std::size_t maxLength) {
  if (simplerss::Utf8Length(text) <= maxLength) return std::string(text);
  std::string kept = simplerss::Utf8Substr(text, 0, maxLength > 0 ? maxLength - 1 : 0);
  // "&&" is a shown "&"; an odd run of them at the end would mark the ellipsis.
  const std::size_t lastOther = kept.find_last_not_of('&');
  const std::size_t ampersands = kept.size() - (lastOther == std::string::npos ? 0 : lastOther + 1);
  if (ampersands % 2 == 1) kept.pop_back();
  return kept + "\u2026";
}

}  // namespace kestrel
