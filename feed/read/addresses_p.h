// The address rules of the readers: the scheme of a reference, RFC 3986 resolution, and an
// address read from an element or attribute against the xml:base and document address in
// force there. The one file to change when these rules move to a shared address module.
#pragma once

#include <string>
#include <string_view>

#include "feed/read/reading_p.h"

namespace simplerss {

// reference resolved against base as RFC 3986 section 5 says (an absolute reference stays as
// it is, dot segments removed). An empty or relative base leaves reference as it is.
std::string ResolveReference(std::string_view base, std::string_view reference);

// An address as a reader keeps it: resolved, and as written when resolving changed it.
struct TAddress {
  std::string Resolved;
  std::string Written;  // empty when the address was kept as written
};
// text, written in element, resolved against the xml:base values in force there (each
// resolved against the one above), the outermost against the document's address. An absolute
// address, the usual case, is moved through without a copy or a walk.
TAddress ReadAddress(std::string text, TElement element);
// The element's text, or the attribute's value, read so.
TAddress ReadAddress(TElement element);
TAddress ReadAddress(TAttribute attribute);

}  // namespace simplerss
