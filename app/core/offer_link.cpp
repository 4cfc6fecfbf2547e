// Offer links resolved and checked by the feed library's address rule.
#include "app/core/offer_link.h"

#include "feed/model/text.h"
#include "feed/model/uri.h"

namespace kestrel {

std::string ResolveOfferLink(std::string_view link, std::string_view base) {
  const std::string_view trimmed = simplerss::TrimControl(link);
  // An offer without a link has none; resolved, the empty reference would be the base itself.
  if (trimmed.empty()) return {};
  return simplerss::ResolveURI(base, trimmed);
}

bool IsWebAddress(std::string_view url) { return simplerss::IsHttpURL(url); }

}  // namespace kestrel
