// The deal list's logic without Qt: the feed request address for a watch, the price text of
// an offer and the rows made from a feed's items (deal_source.h fetches them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"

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

// text on one line: every run of blanks, tabs and line breaks that holds a tab or a line
// break becomes one blank; with trim, blanks at both ends go too. "" gives "".
std::string SingleLine(std::string_view text, bool trim);

// The row for one feed item: its Title on one line without blanks around it, the price text
// (PriceText(Description)) on one line, and its Link without blanks around it, otherwise as
// the reader gave it: the reader resolved it (against xml:base, else the address the feed came
// from), so it is not resolved again and keeps its letter case.
TDealRow DealRow(const simplerss::TRSSItem& item);

// The rows of all items, in feed order.
std::vector<TDealRow> DealRows(const simplerss::TRSSItems& items);

}  // namespace kestrel
