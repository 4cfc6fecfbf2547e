// The readers' addresses: an element's text or attribute resolved against the bases in force
// there, by the rules of the address module.
#include "feed/model/text.h"
#include "feed/model/uri.h"
#include "feed/read/addresses_p.h"

namespace simplerss {

TAddress ReadAddress(std::string text, TElement element) {
  TAddress address{std::move(text), {}};
  // The usual case, an absolute address, costs no walk.
  if (!SchemeOf(address.Resolved).empty()) return address;
  const std::vector<std::string_view> bases = element.BasesInForce();
  const std::string& documentURL = element.DocumentURL();
  if (bases.empty() && documentURL.empty()) return address;
  std::string base = documentURL;
  for (const std::string_view inner : bases)
    base = base.empty() ? std::string(inner) : ResolveURI(base, inner);
  // Blanks around an address are not part of it (RFC 3986, appendix C).
  std::string resolved = ResolveURI(base, TrimBlanks(address.Resolved));
  if (resolved != address.Resolved) {
    address.Written = std::move(address.Resolved);
    address.Resolved = std::move(resolved);
  }
  return address;
}

TAddress ReadAddress(TElement element) { return ReadAddress(element.Text(), element); }

TAddress ReadAddress(TAttribute attribute) {
  return ReadAddress(attribute.Text(), attribute.Element());
}

}  // namespace simplerss
