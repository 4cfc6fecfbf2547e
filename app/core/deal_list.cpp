// The deal list's request address, price text and rows.
#include "app/core/deal_list.h"

#include <algorithm>
#include <sstream>

#include "feed/model/text.h"

namespace kestrel {

namespace {

// The program's partner identifier with the service and the fixed part of its query.
constexpr std::string_view kQueryHead =
    "/export_feeds.php?pid=kovbxlq&document_type=rss&limit=10&topcat_id=all"
    "&category=topcat:all&col_description=1&form_keyword=";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Covers ASCII blanks only. Bytes of a multi-byte UTF-8 character are all 0x80 or above and never
// match, so text can be scanned byte by byte without splitting a character.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the price text starts (0-based) and its most characters.
constexpr std::size_t kPriceStart = 13;
constexpr std::size_t kPriceLength = 30;

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char ch : text) {
    // A plain char may be signed, and a negative value would index kHex out of range. As unsigned,
    // the byte 0xC3 reads kHex[12] and kHex[3] and gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  return encoded;
}

std::string DealRequestUrl(std::string_view feedHost, std::string_view watch) {
  // A host configured as "http://host/" must not give "//export_feeds.php".
  while (!feedHost.empty() && feedHost.back() == '/') feedHost.remove_suffix(1);
  std::string url(feedHost);
  url += kQueryHead;
  // Encoding keeps "&", "=" and "#" from ending the form_keyword value: "a&b" is sent as "a%26b".
  url += PercentEncode(watch);
  return url;
}

std::string PriceText(std::string_view description) {
  return simplerss::Utf8Substr(description, kPriceStart, kPriceLength);
}

std::string SingleLine(std::string_view text, bool trim) {
  std::string line;
  line.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsSpace(text[i])) {
      line += text[i++];
      continue;
    }
    const std::size_t start = i;
    bool breaks = false;
    // Takes the whole run at once and notes whether it holds anything but plain blanks. "a \n b"
    // becomes "a b", while the two blanks in "a  b" stay two.
    for (; i < text.size() && IsSpace(text[i]); ++i) breaks = breaks || text[i] != ' ';
    // A text of nothing but blanks is one run touching both ends, so trimming leaves "".
    const bool atEdge = start == 0 || i == text.size();
    if (trim && atEdge) continue;
    if (breaks) {
      line += ' ';
    } else {
      line.append(text.substr(start, i - start));
    }
  }
  return line;
}

TDealRow DealRow(const simplerss::TRSSItem& item) {
  // The price is cut out first and put on one line afterwards, so its character positions count
  // the description's own line breaks.
  return {SingleLine(item.Title(), true), SingleLine(PriceText(item.Description()), false),
          std::string(simplerss::TrimControl(item.Link()))};
}

std::vector<TDealRow> DealRows(const simplerss::TRSSItems& items) {
  std::vector<TDealRow> rows;
  rows.reserve(items.Count());
  for (const simplerss::TRSSItem* item : items) rows.push_back(DealRow(*item));
  return rows;
}

}  // namespace kestrel
