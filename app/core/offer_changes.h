// What a background check found worth telling: offers new to a watch and prices below any an
// offer had before, held against the watch's optional target price, and the one notification
// per watch and check that sums them up.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/deal_list.h"
#include "app/core/price.h"

namespace kestrel {

// What earlier checks saw of one offer.
struct TKnownOffer {
  std::string PriceText;         // the price text last seen
  std::optional<TPrice> Lowest;  // its lowest price in the currency of that text, if it parsed
};
// The offers of one watch by link.
using TKnownOffers = std::map<std::string, TKnownOffer>;

enum class TChangeKind { NewOffer, PriceDrop };

struct TOfferChange {
  TChangeKind Kind = TChangeKind::NewOffer;
  std::string Description;  // the offer's title
  std::string Link;
  std::string OldPrice;  // the price last seen as written ("$999.00"); "" for a new offer
  std::string NewPrice;  // the price now as written

  bool operator==(const TOfferChange&) const = default;
};

// The changes rows show against known, in row order: a link not in known is a new offer; an
// offer whose price parses to less than its lowest earlier price in the same currency is a
// price drop. With a target, only changes whose new price is below it (same currency) count.
// A row whose link came earlier in rows is skipped. Prices are shown as ParsePrice found them
// written, or as the whole price text when it holds no amount.
std::vector<TOfferChange> DetectChanges(const TKnownOffers& known,
                                        const std::vector<TDealRow>& rows,
                                        const std::optional<TPrice>& target = std::nullopt);

struct TNotification {
  std::string Watch;
  std::string Title;
  std::string Body;

  bool operator==(const TNotification&) const = default;
};

// One notification for all changes of one watch's check; nullopt for none. One change:
//   "New offer for "tv"" / "Sonex TV: $899.00"
//   "Price drop for "tv"" / "Sonex TV: $999.00 → $899.00"
// More: "3 deals for "tv"", one line each for the first kMaxLines (a new offer's line ends in
// " (new)"), then "and N more". A title holds the watch as ElideCaption shortens it; Watch
// holds all of it.
std::optional<TNotification> Summarise(const std::string& watch,
                                       const std::vector<TOfferChange>& changes);

inline constexpr std::size_t kMaxLines = 3;

// The one notification of a check round: nullopt for none, a single one as it is; more become
// one whose Watch is "" (the window lists every watch with news), titled "News for <N>
// watches", its body the first kMaxLines titles, one per line, then "and N more" when there
// are more.
std::optional<TNotification> SummariseRound(const std::vector<TNotification>& notifications);

}  // namespace kestrel
