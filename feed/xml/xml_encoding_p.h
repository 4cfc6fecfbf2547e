// Byte-level side of the XML document layer: turns a document's bytes into UTF-8 text before
// pugixml sees them, and formats parse errors with their line. Private to feed/read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "feed/export.h"
#include "feed/xml/xml_document.h"

namespace simplerss::xml {

// The document as UTF-8 text without a byte-order mark. The encoding comes from the BOM, from
// the byte pattern of "<" in UTF-16/UTF-32, or from the declaration's encoding name (read with
// iconv); without any of these it is UTF-8. A declared UTF-16/UTF-32 name on 8-bit bytes is
// ignored (the bytes are read as UTF-8). Throws EDOMParseError for an encoding name that is
// malformed or unknown to iconv, for bytes that are not valid in the encoding, and for a NUL
// character, so the result is always well-formed UTF-8 without NUL.
std::string DecodeDocument(std::string bytes);

// Offset of the first byte of text that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF count as malformed); text.size() when all
// of text is well-formed.
SIMPLERSS_TEST_API std::size_t FirstInvalidUtf8(std::string_view text);

// "<reason>\nLine: <n>\n<first 40 characters of line n>", n being the 1-based line that holds
// text[offset] (CR LF, LF and a lone CR each end a line; an offset past the end means the last
// line). Malformed UTF-8 in the quoted line shows as U+FFFD.
EDOMParseError ParseError(std::string_view reason, std::string_view text, std::size_t offset);

}  // namespace simplerss::xml
