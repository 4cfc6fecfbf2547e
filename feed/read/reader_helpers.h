// Free functions the readers share: Atom content decoding and the skip-hours and skip-days
// readers. Element-reading helpers private to the readers live in reader_support.h.
#pragma once

#include <cstdint>
#include <string>

#include "feed/read/xml_document.h"

namespace simplerss {

class TSimpleRSS;

// Mode 0: the Base64 (RFC 2045) decoding of text; any other mode: text unchanged.
std::string DecodeAtomContent(std::uint8_t mode, const std::string& text);
// Sets the hour flag for every child whose value is exactly "0".."23"; sets, never clears.
void ReadSkipHours(TXMLNode skipHours, TSimpleRSS* simpleRSS);
// Sets the day flag for every child whose value is exactly "Monday".."Sunday".
void ReadSkipDays(TXMLNode skipDays, TSimpleRSS* simpleRSS);

}  // namespace simplerss
