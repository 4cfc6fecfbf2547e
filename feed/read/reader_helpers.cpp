// The readers' shared free functions: Atom content decoding and the skip-hours and skip-days
// readers.
#include "feed/read/reader_helpers.h"

#include <sodium.h>

#include <algorithm>

#include "feed/model/errors.h"
#include "feed/model/simple_rss_const.h"
#include "feed/feed_component.h"

namespace simplerss {

namespace {

// Index of the first of values equal to the child's value; -1 for a null value or none.
template <size_t N>
int MatchValue(TXMLNode child, const std::array<std::string_view, N>& values) {
  // Read once and tested for null before its text is compared. A child holding markup throws here,
  // and the exception passes through both skip readers to their caller.
  TXMLValue value = child.NodeValue();
  if (value.IsNull()) return -1;
  auto it = std::find(values.begin(), values.end(), value.AsString());
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

}  // namespace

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

void ReadSkipHours(TXMLNode skipHours, TSimpleRSS* simpleRSS) {
  TRSSChannelSkipHours* hours = simpleRSS->Channel()->Optional()->SkipHours();
  TXMLNodeList children = skipHours.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    int hour = MatchValue(children.Nodes(i), SimpleRSSConst::HourValues);
    // The table index serves as the hour itself, so the order of HourValues matters.
    if (hour >= 0) hours->SetHour(hour, true);
  }
}

void ReadSkipDays(TXMLNode skipDays, TSimpleRSS* simpleRSS) {
  TRSSChannelSkipDays* days = simpleRSS->Channel()->Optional()->SkipDays();
  TXMLNodeList children = skipDays.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    int day = MatchValue(children.Nodes(i), SimpleRSSConst::DayValues);
    if (day >= 0) days->SetDay(day, true);
  }
}

}  // namespace simplerss
