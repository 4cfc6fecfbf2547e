// What an HTTP answer's Content-Type says about the document's encoding (RFC 7303), and how the
// feed component passes that on to the XML layer. Private to the feed library.
#pragma once

#include <string>
#include <string_view>

#include "feed/export.h"

namespace simplerss::http {

// The charset parameter of contentType when its media type is an XML one (text/xml,
// application/xml, their external-parsed-entity forms, application/xml-dtd, or any */*+xml
// such as application/rss+xml), unquoted and lower-cased; "" otherwise, and when the name is
// not one iconv knows. Other types (text/html, text/plain) give "": their documents are read
// as a file is.
std::string XMLCharset(std::string_view contentType);

// Makes the document in bytes declare charset, so that the XML layer reads it in that
// encoding: the encoding of its XML declaration is replaced (or added), or a declaration is
// put in front when there is none and charset is not UTF-8. Bytes that start with a
// byte-order mark or in a 16- or 32-bit pattern are left as they are (the mark or the pattern
// decides), and so is everything when charset is a 16- or 32-bit encoding.
void DeclareCharset(std::string& bytes, std::string_view charset);

}  // namespace simplerss::http
