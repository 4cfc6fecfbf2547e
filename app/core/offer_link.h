// The address an offer opens: its link as the feed gives it, made usable, and the rule that
// only web addresses go to the desktop.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// link without blanks and line breaks around it (pretty-printed feeds have them), resolved
// against base (the address the feed was fetched from) when it is relative, as RFC 3986 says
// ("/offer/7" on "http://h:8642/export_feeds.php?x" gives "http://h:8642/offer/7"). A link
// that is absolute already, or that cannot be resolved (no base, a malformed one), comes back
// trimmed only. "" gives "".
std::string ResolveOfferLink(std::string_view link, std::string_view base);

// True when url is an absolute http or https address (either scheme in any case) with a host:
// the only links handed to the desktop's "open", so a feed cannot make it open a local file
// or run the handler of another scheme.
bool IsWebAddress(std::string_view url);

}  // namespace kestrel
