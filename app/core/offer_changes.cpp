// Change detection and the notification text.
#include "app/core/offer_changes.h"

#include <set>

#include "app/core/menu_captions.h"

namespace kestrel {

namespace {

// A parsed price shows only its currency and amount, cut from the text: "now $899.00 only" becomes
// "$899.00".
std::string Shown(const std::optional<TPrice>& price, const std::string& text) {
  return price ? price->Written : text;
}

// A price that did not parse or is in another currency never counts as below. Nothing is
// converted, and an equal price is not below either.
bool Below(const std::optional<TPrice>& price, const TPrice& limit) {
  return price && price->Currency == limit.Currency && price->Cents < limit.Cents;
}

// In a list of several, a new offer says so, as no title does.
std::string Line(const TOfferChange& change, bool inList) {
  if (change.Kind == TChangeKind::NewOffer)
    return change.Description + ": " + change.NewPrice + (inList ? " (new)" : "");
  return change.Description + ": " + change.OldPrice + " \u2192 " + change.NewPrice;
}

}  // namespace

std::vector<TOfferChange> DetectChanges(const TKnownOffers& known,
                                        const std::vector<TDealRow>& rows,
                                        const std::optional<TPrice>& target) {
  std::vector<TOfferChange> changes;
  std::set<std::string> links;
  for (const TDealRow& row : rows) {
    // The link is noted before the checks that follow, so a first row dropped by the target still
    // hides later rows with the same link.
    if (!links.insert(row.Link).second) continue;
    const std::optional<TPrice> price = ParsePrice(row.Price);
    // With a target, a row without a readable price is dropped here; without one it can still be
    // reported as a new offer.
    if (target && !Below(price, *target)) continue;
    const auto earlier = known.find(row.Link);
    if (earlier == known.end()) {
      changes.push_back(
          {TChangeKind::NewOffer, row.Caption, row.Link, "", Shown(price, row.Price)});
    } else if (earlier->second.Lowest && Below(price, *earlier->second.Lowest)) {
      // The lowest price decides, but the last seen one is shown. With a lowest of $899 and $999
      // last seen, $950 is no drop, while $850 reads "$999 → $850".
      const std::string& oldText = earlier->second.PriceText;
      changes.push_back({TChangeKind::PriceDrop, row.Caption, row.Link,
                         Shown(ParsePrice(oldText), oldText), Shown(price, row.Price)});
    }
  }
  return changes;
}

std::optional<TNotification> Summarise(const std::string& watch,
                                       const std::vector<TOfferChange>& changes) {
  if (changes.empty()) return std::nullopt;
  // A title is one line: a long watch is shortened there, as in the menus.
  const std::string quoted = "\"" + ElideCaption(watch) + "\"";
  TNotification notification{watch, "", ""};
  if (changes.size() == 1) {
    notification.Title =
        (changes[0].Kind == TChangeKind::NewOffer ? "New offer for " : "Price drop for ") + quoted;
    notification.Body = Line(changes[0], false);
    return notification;
  }
  // The title counts all changes, listed or not: five changes give "5 deals", three lines and "and
  // 2 more".
  notification.Title = std::to_string(changes.size()) + " deals for " + quoted;
  for (std::size_t i = 0; i < changes.size() && i < kMaxLines; ++i)
    notification.Body += (i > 0 ? "\n" : "") + Line(changes[i], true);
  if (changes.size() > kMaxLines)
    notification.Body += "\nand " + std::to_string(changes.size() - kMaxLines) + " more";
  return notification;
}

std::optional<TNotification> SummariseRound(const std::vector<TNotification>& notifications) {
  if (notifications.empty()) return std::nullopt;
  if (notifications.size() == 1) return notifications.front();
  TNotification summary{"", "News for " + std::to_string(notifications.size()) + " watches", ""};
  // Only the titles go into the body, so the single offers are not named in a round with several
  // watches.
  for (std::size_t i = 0; i < notifications.size() && i < kMaxLines; ++i)
    summary.Body += (i > 0 ? "\n" : "") + notifications[i].Title;
  if (notifications.size() > kMaxLines)
    summary.Body += "\nand " + std::to_string(notifications.size() - kMaxLines) + " more";
  return summary;
}

}  // namespace kestrel
