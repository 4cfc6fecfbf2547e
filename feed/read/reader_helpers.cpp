// The readers' shared free functions: Atom content decoding and the skip-hours and skip-days
// readers.
#include "feed/read/reader_helpers.h"

#include <sodium.h>

#include <algorithm>
#include <iterator>

#include "feed/feed_component.h"
#include "feed/model/errors.h"
#include "feed/model/simple_rss_const.h"
#include "feed/read/blocks_p.h"

namespace simplerss {

std::string DecodeAtomContent(std::uint8_t mode, const std::string& text) {
  if (mode != 0) return text;
  // Blanks go first because the length modulo 4 decides below whether the fill is missing: "Q Q"
  // counts as 2 characters, not 3.
  std::string compact;
  compact.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
               [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; });
  // Text whose "=" fill was left off still decodes.
  const bool unpadded = compact.size() % 4 != 0 && compact.find('=') == std::string::npos;
  // The division drops a partial last group, so 3 spare bytes cover it: 6 unpadded characters give
  // 1 * 3 + 3 = 6 bytes of room for 4 decoded ones.
  std::string decoded(compact.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  // With no end pointer passed, libsodium fails on input it cannot consume to the end, so trailing
  // characters are an error rather than ignored.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                        compact.data(), compact.size(), nullptr, &length, nullptr,
                        unpadded ? sodium_base64_VARIANT_ORIGINAL_NO_PADDING
                                 : sodium_base64_VARIANT_ORIGINAL) != 0)
    throw EConvertError("Invalid Base64 text");
  // Cuts the spare room off: "QQ==" has a 6-byte buffer but decodes to 1 byte.
  decoded.resize(length);
  return decoded;
}

// The readers' own versions read through the element interface; these serve callers that hold
// a node of the document layer.
void ReadSkipHours(TXMLNode skipHours, TSimpleRSS* simpleRSS) {
  const xml::TElementTree tree(skipHours, {});
  if (const TElement element = tree.Root()) ReadSkipHours(element, simpleRSS->Channel());
}

void ReadSkipDays(TXMLNode skipDays, TSimpleRSS* simpleRSS) {
  const xml::TElementTree tree(skipDays, {});
  if (const TElement element = tree.Root()) ReadSkipDays(element, simpleRSS->Channel());
}

}  // namespace simplerss
