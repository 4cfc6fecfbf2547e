// The deal list's logic without Qt: the feed request address for a watch, the price text of
// an offer, and the rows made from a feed's items. The main window and `kestrel-feed deals`
// both ask the service through LoadDeals, so they send the same request.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/read/feed_component.h"

namespace kestrel {

// One offer as the deal list shows it: Caption ("Item Description"), Price, and the Link that
// a double-click opens (kept, not shown).
struct TDealRow {
  std::string Caption;
  std::string Price;
  std::string Link;

  bool operator==(const TDealRow&) const = default;
};

// Every byte other than A-Z, a-z, 0-9, "-", ".", "_" and "~" becomes "%XX" (upper-case hex):
// a blank gives "%20", a multi-byte UTF-8 character one "%XX" per byte. "" gives "".
std::string PercentEncode(std::string_view text);

// feedHost (trailing "/" dropped) + "/export_feeds.php?" + the product-search query with
// limit 10 and form_keyword the percent-encoded watch. Any watch text, the empty one included,
// stays inside the form_keyword value.
std::string DealRequestUrl(std::string_view feedHost, std::string_view watch);

// Characters 14 to 43 (counted from 1, Unicode characters, never half of one) of a
// description: "" below 14 characters, shorter when the description ends earlier.
std::string PriceText(std::string_view description);

// The row for one feed item: its Title, PriceText(Description), Link.
TDealRow DealRow(const simplerss::TRSSItem& item);

// The rows of all items, in feed order.
std::vector<TDealRow> DealRows(const simplerss::TRSSItems& items);

// Fetches the watch's feed from feedHost into rss (through its IndyHTTP client) and hands
// each item's row to onRow in feed order. Any failure (no client, the fetch, the document,
// onRow) passes on; rows handed before it stay handed.
void LoadDeals(simplerss::TSimpleRSS& rss, std::string_view feedHost, std::string_view watch,
               const std::function<void(const TDealRow&)>& onRow);

// The one message the deal list shows for every failure of a request.
inline constexpr const char* kConnectionError =
    "Error connecting to the Internet. Please check your Internet connection.";

}  // namespace kestrel
