// An address read from an element or attribute against the xml:base and document address in
// force there. The rules themselves (scheme, RFC 3986 resolution) live in feed/model/uri.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "feed/read/reading_p.h"

namespace simplerss {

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

// The base in force at element when an xml:base is (each resolved against the one above, the
// outermost against the document's address); empty when no element up to the root states one.
std::string StatedBase(TElement element);

// markup, HTML or XHTML read from element, with the relative address in each URI attribute of
// its tags (href, src, cite, poster, ... in any letter case, quoted or not) resolved as
// ReadAddress resolves one; everything else, comments included, is kept byte for byte. Markup
// without a relative address, or read where no base is known, comes back as it is, without a
// copy. Linear in the size of markup; a tag left open at the end is left alone.
std::string ResolveMarkupAddresses(std::string markup, TElement element);
// The same, without a copy of markup: nothing when it comes back as it is.
std::optional<std::string> ResolvedMarkup(std::string_view markup, TElement element);
// The element's HTML (MarkupText: its text, or its inner markup when it holds elements) so
// resolved.
std::string ReadMarkup(TElement element);

}  // namespace simplerss
