// Which offers a check reports (new ones, new lowest prices, the target price) and the one
// notification that sums them up.
#include "app/core/offer_changes.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TKnownOffer Known(const std::string& priceText, const std::string& lowestText) {
  return {priceText, ParsePrice(lowestText)};
}

TEST(OfferChanges, NewOffersAndNewLowestPricesInRowOrder) {
  const TKnownOffers known = {
      {"/1", Known("$999.00 at 3 stores", "$949.00")},  // lowest earlier: 949
      {"/2", Known("$500.00 at 2 stores", "$500.00")},
      {"/3", Known("$80.00 at 1 store", "$80.00")},
      {"/4", Known("call us", "")},  // never parsed
      {"/5", Known("1.199,00 \u20AC", "1.199,00 \u20AC")},
  };
  const std::vector<TDealRow> rows = {
      {"Camera", "$950.00 at 3 stores", "/1"},  // below the last price, not the lowest
      {"Lens", "$499.99 at 2 stores", "/2"},    // a new lowest
      {"Tripod", "$80.00 at 4 stores", "/3"},   // same price, more stores
      {"Bag", "$10.00 at 1 store", "/4"},       // nothing earlier to compare with
      {"Flash", "$1,000.00", "/5"},             // another currency
      {"Strap", "Price on request", "/6"},      // new, no amount
      {"Lens again", "$1.00", "/2"},            // a link listed twice counts once
      {"Card", "$19.99 at 9 stores", "/7"},     // new
  };
  EXPECT_EQ(DetectChanges(known, rows),
            (std::vector<TOfferChange>{
                {TChangeKind::PriceDrop, "Lens", "/2", "$500.00", "$499.99"},
                {TChangeKind::NewOffer, "Strap", "/6", "", "Price on request"},
                {TChangeKind::NewOffer, "Card", "/7", "", "$19.99"},
            }));
}

TEST(OfferChanges, WithATargetOnlyPricesBelowItCount) {
  const TKnownOffers known = {{"/1", Known("$600.00", "$600.00")},
                              {"/2", Known("$600.00", "$600.00")}};
  const std::vector<TDealRow> rows = {
      {"A", "$500.00", "/1"},        // a drop to the target itself: not below it
      {"B", "$499.99", "/2"},        // a drop below it
      {"C", "$450.00", "/3"},        // new, below it
      {"D", "$700.00", "/4"},        // new, above it
      {"E", "450,00 \u20AC", "/5"},  // new, in another currency
      {"F", "on request", "/6"},     // new, no amount
  };
  EXPECT_EQ(DetectChanges(known, rows, ParsePrice("$500")),
            (std::vector<TOfferChange>{
                {TChangeKind::PriceDrop, "B", "/2", "$600.00", "$499.99"},
                {TChangeKind::NewOffer, "C", "/3", "", "$450.00"},
            }));
}

TEST(OfferChanges, OneNotificationSumsUpAWatchsChanges) {
  const TOfferChange drop{TChangeKind::PriceDrop, "Sonex TV", "/1", "$999.00", "$899.00"};
  const TOfferChange fresh{TChangeKind::NewOffer, "Lumera TV", "/2", "", "$450.00"};
  EXPECT_EQ(Summarise("tv", {}), std::nullopt);
  EXPECT_EQ(Summarise("tv", {drop}),
            (TNotification{"tv", "Price drop for \"tv\"", "Sonex TV: $999.00 \u2192 $899.00"}));
  EXPECT_EQ(Summarise("tv", {fresh}),
            (TNotification{"tv", "New offer for \"tv\"", "Lumera TV: $450.00"}));
  EXPECT_EQ(Summarise("tv", {drop, fresh}),
            (TNotification{"tv", "2 deals for \"tv\"",
                           "Sonex TV: $999.00 \u2192 $899.00\nLumera TV: $450.00 (new)"}));
  EXPECT_EQ(Summarise("tv", {fresh, drop, fresh, drop, drop})->Body,
            "Lumera TV: $450.00 (new)\nSonex TV: $999.00 \u2192 $899.00\n"
            "Lumera TV: $450.00 (new)\nand 2 more");
}

// A title is one line: a balloon or a notification as wide as a long watch runs off the screen.
// The watch is shortened there as in the menus; the notification still names all of it.
TEST(OfferChanges, ALongWatchIsShortenedInTheTitleOnly) {
  const TOfferChange fresh{TChangeKind::NewOffer, "Lumera TV", "/2", "", "$450.00"};
  const std::string watch(200, 'w');
  const std::string shown = "\"" + std::string(59, 'w') + "\u2026\"";
  const std::optional<TNotification> one = Summarise(watch, {fresh});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (TNotification{watch, "New offer for " + shown, "Lumera TV: $450.00"}));
  EXPECT_EQ(Summarise(watch, {fresh, fresh})->Title, "2 deals for " + shown);
}

// However many watches have news, a round gives one notification.
TEST(SummariseRound, ARoundGivesOneNotification) {
  const TNotification tv{"tv", "New offer for \"tv\"", "Sonex TV: $899.00"};
  const TNotification camera{"camera", "2 deals for \"camera\"", "a\nb"};
  const TNotification phone{"phone", "Price drop for \"phone\"",
                            "Galaxa Phone: $859.99 \u2192 $799.00"};
  const TNotification lens{"lens", "New offer for \"lens\"", "x"};
  struct {
    std::vector<TNotification> Round;
    std::optional<TNotification> Shown;
  } const cases[] = {
      {{}, std::nullopt},
      {{tv}, tv},
      {{tv, camera},
       TNotification{"", "News for 2 watches", "New offer for \"tv\"\n2 deals for \"camera\""}},
      {{tv, camera, phone},
       TNotification{"", "News for 3 watches",
                     "New offer for \"tv\"\n2 deals for \"camera\"\nPrice drop for \"phone\""}},
      {{tv, camera, phone, lens, tv},
       TNotification{
           "", "News for 5 watches",
           "New offer for \"tv\"\n2 deals for \"camera\"\nPrice drop for \"phone\"\nand 2 more"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SummariseRound(c.Round), c.Shown) << c.Round.size();
}

}  // namespace
}  // namespace kestrel
