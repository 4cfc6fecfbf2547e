// The service's answer to a product search: the feed model filled from catalogue matches,
// and its RSS 2.0 text as the feed library's RSS writer writes it.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"
#include "service/catalogue.h"

namespace kestrel::service {

// "$1,199.00": dollars with a comma every three digits, then the cents. Negative amounts
// are not expected and print with a leading "-".
std::string FormatPrice(long long cents);
// "Prices from: $1,199.00 at 12 stores" ("at 1 store" for one store). The price starts at
// character 14, where the tray program's price column reads it.
std::string OfferDescription(const TProduct& product);
// baseUrl + "/offer/<id>", the page OfferPage serves.
std::string OfferLink(const std::string& baseUrl, const TProduct& product);

// Fills rss, a component fresh or just used, with a channel titled "Kestrel deals for
// <keywords>" that links to baseUrl, and one item per product in the given order: Title the
// name, Description the OfferDescription, Link and permalink GUID the OfferLink, one category.
// Items of an earlier fill are dropped.
void BuildDealFeed(simplerss::TSimpleRSS& rss, std::string_view keywords,
                   const std::vector<const TProduct*>& products, const std::string& baseUrl);
// The document BuildDealFeed's model makes, written by TSimpleParserRSS::Generate; its
// generator comment names writtenAt when given (else the library's choice: now).
std::string DealFeedText(std::string_view keywords, const std::vector<const TProduct*>& products,
                         const std::string& baseUrl,
                         std::optional<std::time_t> writtenAt = std::nullopt);

// A small HTML page for one product; every catalogue text is HTML-escaped.
std::string OfferPage(const TProduct& product);
// text with & < > " ' replaced by their character references.
std::string EscapeHTML(std::string_view text);

}  // namespace kestrel::service
