// Building the deal feed and the offer page from catalogue products.
#include "service/deal_feed.h"

#include <sstream>

namespace kestrel::service {

// Turns catalogue products into the texts the service answers with: an RSS document for a search
// and an HTML page for one offer. DealFeedText creates a feed component, has BuildDealFeed fill
// its channel and items, runs the RSS writer on it and returns the saved XML. OfferPage builds its
// HTML directly, so it passes catalogue texts through EscapeHTML itself. Both take their price
// line from OfferDescription, so feed and page word it alike.
std::string FormatPrice(long long cents) {
  const bool negative = cents < 0;
  // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest long long,
  // whose negation would overflow.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                                : static_cast<unsigned long long>(cents);
  std::string dollars = std::to_string(magnitude / 100);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Three digits or fewer get no comma.
  for (std::size_t at = dollars.size(); at > 3; at -= 3) dollars.insert(at - 3, ",");
  const unsigned long long rest = magnitude % 100;
  return std::string(negative ? "-" : "") + "$" + dollars + "." + (rest < 10 ? "0" : "") +
         std::to_string(rest);
}

std::string OfferDescription(const TProduct& product) {
  return "Prices from: " + FormatPrice(product.PriceCents) + " at " +
         std::to_string(product.Stores) + (product.Stores == 1 ? " store" : " stores");
}

std::string OfferLink(const std::string& baseUrl, const TProduct& product) {
  return baseUrl + "/offer/" + std::to_string(product.Id);
}

void BuildDealFeed(simplerss::TSimpleRSS& rss, std::string_view keywords,
                   const std::vector<const TProduct*>& products, const std::string& baseUrl) {
  auto channel = std::make_unique<simplerss::TRSSChannel>();
  channel->Required()->SetTitle("Kestrel deals for " + std::string(keywords));
  channel->Required()->SetLink(baseUrl + "/");
  channel->Required()->SetDesc("Lowest prices found for \"" + std::string(keywords) + "\"");
  channel->Optional()->SetGenerator("kestrel-service");
  rss.SetChannel(std::move(channel));

  auto items = std::make_unique<simplerss::TRSSItems>(&rss);
  for (const TProduct* product : products) {
    simplerss::TRSSItem* item = items->Add();
    const std::string link = OfferLink(baseUrl, *product);
    item->SetTitle(product->Name);
    item->SetDescription(OfferDescription(*product));
    item->SetLink(link);
    // The GUID is the offer link, which depends on the base URL and product id alone, so it stays
    // the same when price or store count changes.
    item->GUID()->SetGUID(link);
    item->GUID()->SetIsPermaLink(true);
    item->GUID()->SetInclude(true);
    item->Categories()->Add()->SetTitle(product->Category);
  }
  rss.SetItems(std::move(items));
}

std::string DealFeedText(std::string_view keywords, const std::vector<const TProduct*>& products,
                         const std::string& baseUrl, std::optional<std::time_t> writtenAt) {
  simplerss::TSimpleRSS rss;
  rss.SetGeneratorTime(writtenAt);
  BuildDealFeed(rss, keywords, products, baseUrl);
  simplerss::TSimpleParserRSS(&rss).Generate();
  std::ostringstream out;
  rss.XMLFile()->SaveToStream(out);
  return out.str();
}

std::string EscapeHTML(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        // Each input character is looked at once, so the "&" of an inserted reference is not
        // escaped again.
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string OfferPage(const TProduct& product) {
  const std::string name = EscapeHTML(product.Name);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
         " - Kestrel offer</title>\n</head>\n<body>\n<h1>" + name +
         "</h1>\n<p>Category: " + EscapeHTML(product.Category) + "</p>\n<p>" +
         EscapeHTML(OfferDescription(product)) + "</p>\n</body>\n</html>\n";
}

}  // namespace kestrel::service
