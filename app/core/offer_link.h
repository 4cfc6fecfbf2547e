// The address an offer opens: its link made usable, and the rule that only web addresses go to
// the desktop. Both follow the feed library's one address rule (feed/model/uri.h).
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// A link kept as the feed wrote it (the price history's first schema stored them so), without
// blanks and line breaks around it, resolved against base (the address the feed was fetched
// from) as the reader resolves links ("/offer/7" on "http://h:8642/export_feeds.php?x" gives
// "http://h:8642/offer/7"). A link that is absolute already keeps its text, letter case
// included ("HTTPS://Shop.Example/Deal"), and loses only dot segments; with no base, or one
// that is no absolute address, it comes back trimmed only. "" (or blanks alone) gives "", not
// the base.
// Links the reader gave need none of this: it resolved them already.
std::string ResolveOfferLink(std::string_view link, std::string_view base);

// True when url is an absolute http or https address (either scheme in any case) with a host
// and no blank or control character (simplerss::IsHttpURL): the only links handed to the
// desktop's "open", so a feed cannot make it open a local file or run the handler of another
// scheme.
bool IsWebAddress(std::string_view url);

}  // namespace kestrel
