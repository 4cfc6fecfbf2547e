// The deal list's request address, price text and rows.
#include "app/core/deal_list.h"

#include <algorithm>
#include <sstream>

#include "feed/http/http_client.h"
#include "feed/model/errors.h"
#include "feed/model/text.h"
#include "feed/model/uri.h"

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
    for (; i < text.size() && IsSpace(text[i]); ++i) breaks = breaks || text[i] != ' ';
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
  return {SingleLine(item.Title(), true), SingleLine(PriceText(item.Description()), false),
          std::string(simplerss::TrimControl(item.Link()))};
}

std::vector<TDealRow> DealRows(const simplerss::TRSSItems& items) {
  std::vector<TDealRow> rows;
  rows.reserve(items.Count());
  for (const simplerss::TRSSItem* item : items) rows.push_back(DealRow(*item));
  return rows;
}

namespace {

// The reason a refusal's body gives, when it is one short line of plain words; "" otherwise
// (an HTML page, a feed, binary data, a long text).
std::string RefusalReason(std::string_view body) {
  constexpr std::size_t kLongestReason = 200;
  const std::string_view text = simplerss::TrimControl(body);
  if (text.empty() || !simplerss::IsValidUtf8(text) ||
      simplerss::Utf8Length(text) > kLongestReason) {
    return {};
  }
  for (const char c : text) {
    if (c == '<' || static_cast<unsigned char>(c) < 0x20) return {};
  }
  return std::string(text);
}

}  // namespace

void LoadDeals(simplerss::TSimpleRSS& rss, std::string_view feedHost, std::string_view watch,
               const std::function<void(const TDealRow&)>& onRow) {
  simplerss::THTTPClient* client = rss.IndyHTTP();
  if (client == nullptr) {
    throw simplerss::ESimpleRSSException("Required Component Missing. Component: idHTTP");
  }
  const std::string url = DealRequestUrl(feedHost, watch);
  try {
    rss.LoadFromHTTP(url);
  } catch (const simplerss::EHTTPStatusError& error) {
    // The status without the request's address, which the user did not type.
    std::string status = error.what();
    if (const std::string where = " (" + simplerss::ShownAddress(error.URL()) + ")";
        status.ends_with(where))
      status.resize(status.size() - where.size());
    if (status.starts_with("HTTP/")) status.erase(0, std::min(status.find(' ') + 1, status.size()));
    std::string message = "The price-comparison service answered: " + status;
    if (const std::string reason = RefusalReason(error.Body()); !reason.empty())
      message += " (" + reason + ")";
    throw EDealLoadError(message);
  } catch (const simplerss::EHTTPError&) {
    throw EDealLoadError(kConnectionError);
  } catch (const std::exception& error) {
    throw EDealLoadError(std::string("The answer was not a feed: ") + error.what());
  }
  // Rows are taken before any is handed on, so an onRow that lets another load replace the
  // component's items cannot leave this loop walking freed items. The reader resolved the
  // links against the address that answered, after redirections.
  for (const TDealRow& row : DealRows(*rss.Items())) onRow(row);
}

}  // namespace kestrel
