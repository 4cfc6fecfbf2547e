// Addresses (URI references and IRIs): the scheme, resolution against a base, the absolute-IRI
// and http(s) tests, and the form an address takes in a message. One home, so the readers, the
// writers, the HTTP client and the program decide alike.
//
// Letter case: scheme and host are case-insensitive, so every test here compares them without
// case (ASCII only, never the locale's rule), but nothing here rewrites them. A resolved
// reference keeps what was written except where resolution itself replaces a part: resolving
// "HTTPS://Shop.Example/Deal" against any base gives "HTTPS://Shop.Example/Deal", and
// IsHttpURL says yes to it. Nor is percent-encoding changed: the bytes of an IRI outside ASCII
// pass through as they are.
#pragma once

#include <string>
#include <string_view>

#include "feed/export.h"

namespace simplerss {

/// The scheme of an absolute reference, as written ("HTTPS" for "HTTPS://h/"): the text before
/// the first ":" when it is a letter followed by letters, digits, "+", "-" or "."; empty for a
/// relative reference ("/a:b", "./a:b", "a b:c", ":x") and for the empty text.
SIMPLERSS_API std::string_view SchemeOf(std::string_view reference);

/// Whether reference's scheme is scheme, ignoring ASCII case ("HTTP://h" has scheme "http").
/// False for a relative reference, whatever scheme is.
SIMPLERSS_API bool HasScheme(std::string_view reference, std::string_view scheme);

/// Whether reference's scheme is http or https, in any case. Says nothing of the rest.
SIMPLERSS_API bool HasHttpScheme(std::string_view reference);

/// Whether text is an IRI with a scheme: SchemeOf is not empty, something follows the ":", and
/// no byte is a blank, a control character, DEL or one of < > " { } | \ ^ `. Bytes outside
/// ASCII are allowed. "http:" and "" are not; "urn:isbn:1" and "tag:a,2004:1" are.
SIMPLERSS_API bool IsAbsoluteIRI(std::string_view text);

/// Whether text is an absolute IRI (IsAbsoluteIRI) of scheme http or https, in any case, with
/// an authority whose host is not empty: "HTTP://H/x" is, "http://", "http:/x", "http://u@/x"
/// and "http://a b/" are not.
SIMPLERSS_API bool IsHttpURL(std::string_view text);

/// reference resolved against base as RFC 3986 section 5.2 says, with the strict parser: a
/// reference with a scheme keeps its parts and loses only its dot segments, whatever base is
/// ("http:g" stays "http:g", "http://a/b/../c" gives "http://a/c"); otherwise the base's parts
/// are taken up to where the reference has its own, the paths merged and dot segments removed;
/// the base's fragment never passes on. No part is lower-cased or percent-encoded (see the top
/// of this file). A relative reference against an empty base, or one without a scheme, comes
/// back as it is. Blanks are not trimmed: they are the caller's to remove. Linear in the sizes
/// of base and reference.
SIMPLERSS_API std::string ResolveURI(std::string_view base, std::string_view reference);

/// address as a message may show it: the user name and password its authority carries, with
/// their "@", left out ("https://user:secret@host/feed" gives "https://host/feed"). There is
/// an authority when the first "/", "?" or "#" of address starts a "//" at the very start or
/// right after a ":" (whatever stands before that ":", so a malformed scheme hides its password
/// too); it runs to the next "/", "?" or "#", and its user part ends at its last "@". Any other
/// text comes back as it is; nothing outside the authority (a query's "password=") is hidden.
SIMPLERSS_API std::string ShownAddress(std::string_view address);

}  // namespace simplerss
