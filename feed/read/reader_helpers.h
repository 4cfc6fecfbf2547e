// Free functions the readers share: Atom content decoding and the skip-hours and skip-days
// readers. What the readers share beyond them is private to feed/read (the _p.h headers).
#pragma once

#include <cstdint>
#include <string>

#include "feed/export.h"
#include "feed/xml/xml_document.h"

namespace simplerss {

class TSimpleRSS;

/// Mode 0: the Base64 (RFC 2045, original alphabet) decoding of text, skipping blanks, tabs and
/// line breaks and accepting a left-off "=" fill; throws EConvertError "Invalid Base64 text" for
/// any other character or a broken group. Any other mode: text unchanged, even valid Base64.
/// The result is the decoded bytes, which need not be UTF-8.
SIMPLERSS_API std::string DecodeAtomContent(std::uint8_t mode, const std::string& text);
/// Sets the hour flag for every child, whatever its name, whose value is exactly "0".."23"
/// ("07", " 7", "24" and empty children set nothing); sets, never clears. A child holding
/// markup throws EXMLDocError "Element does not contain a single text node"; flags set before
/// it stay.
SIMPLERSS_API void ReadSkipHours(TXMLNode skipHours, TSimpleRSS* simpleRSS);
/// Sets the day flag for every child whose value is exactly "Monday".."Sunday" (case and
/// blanks count); otherwise as ReadSkipHours.
SIMPLERSS_API void ReadSkipDays(TXMLNode skipDays, TSimpleRSS* simpleRSS);

}  // namespace simplerss
