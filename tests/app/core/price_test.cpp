// Price texts as services in several currencies and locales write them, and texts that hold
// no amount or a malformed one.
#include "app/core/price.h"

#include <gtest/gtest.h>

#include "app/core/deal_list.h"

namespace kestrel {
namespace {

TEST(Price, ReadsAmountAndCurrencyInEachLocalesNotation) {
  struct {
    std::string Text;
    std::int64_t Cents;
    std::string Currency;
    std::string Written;
  } const cases[] = {
      // The stand-in service's own texts, as the price column cuts them.
      {"$1,199.00 at 12 stores", 119900, "USD", "$1,199.00"},
      {"$79.95 at 31 stores", 7995, "USD", "$79.95"},
      {"$1,234,567.89 at 1 store", 123456789, "USD", "$1,234,567.89"},
      // German, French, Swiss, British, Japanese, Indian, Polish, Czech notation.
      {"1.199,00 \u20AC bei 3 H\u00E4ndlern", 119900, "EUR", "1.199,00 \u20AC"},
      {"ab 12,50 \u20AC", 1250, "EUR", "12,50 \u20AC"},
      {"12,\u2013 \u20AC", 1200, "EUR", "12,\u2013 \u20AC"},
      {"1.199,- EUR", 119900, "EUR", "1.199,- EUR"},
      {"1\u202F199,99\u00A0\u20AC chez 4 marchands", 119999, "EUR", "1\u202F199,99\u00A0\u20AC"},
      {"CHF 1'199.00", 119900, "CHF", "CHF 1'199.00"},
      {"Fr. 1\u2019199.50", 119950, "CHF", "Fr. 1\u2019199.50"},
      {"\u00A312.50 at 2 shops", 1250, "GBP", "\u00A312.50"},
      {"\u00A51,200", 120000, "JPY", "\u00A51,200"},
      {"\u20B9 4,999", 499900, "INR", "\u20B9 4,999"},
      {"99,99 z\u0142", 9999, "PLN", "99,99 z\u0142"},
      {"1 299 K\u010D", 129900, "CZK", "1 299 K\u010D"},
      {"US$ 15.5", 1550, "USD", "US$ 15.5"},
      {"EUR 9,9", 990, "EUR", "EUR 9,9"},
      {"1.199.000 JPY", 119900000, "JPY", "1.199.000 JPY"},
      // Counts before the price are passed over.
      {"3 stores from $12.50", 1250, "USD", "$12.50"},
      {"2 USB ports, 12.50 USD", 1250, "USD", "12.50 USD"},
  };
  for (const auto& c : cases) {
    const std::optional<TPrice> price = ParsePrice(c.Text);
    ASSERT_TRUE(price.has_value()) << c.Text;
    EXPECT_EQ(*price, (TPrice{c.Cents, c.Currency, c.Written})) << c.Text;
  }
}

TEST(Price, TextsWithoutAWellFormedAmountGiveNothing) {
  const char* const cases[] = {
      "",
      "Call for price",
      "on request, 2 stores",  // no currency beside any number
      "from 12.50",
      "2 USB ports",
      "$1,19.00",              // a group of two after a grouping mark
      "1,199 999.00 \u20AC",   // mixed grouping marks
      "$1,234.567",            // three decimals
      "1234,567.00 USD",       // four digits before a grouping mark
      "$1234567890123456.00",  // more whole digits than the cents hold
  };
  for (const char* text : cases) EXPECT_EQ(ParsePrice(text), std::nullopt) << text;
}

// A target typed without a currency is in the watch's currency; one typed with it keeps it.
TEST(Price, ATargetWithoutCurrencyTakesTheDefaultOne) {
  const struct {
    const char* Text;
    const char* Default;
    std::optional<TPrice> Expected;
  } cases[] = {
      {"1000", "USD", TPrice{100000, "USD", "1000 USD"}},
      {"1,000.50", "USD", TPrice{100050, "USD", "1,000.50 USD"}},
      {"12,50", "EUR", TPrice{1250, "EUR", "12,50 EUR"}},
      {"$5", "EUR", TPrice{500, "USD", "$5"}},
      {"1000", "", std::nullopt},
      {"cheap", "USD", std::nullopt},
      {"", "USD", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTargetPrice(c.Text, c.Default), c.Expected) << c.Text;
  }
}

TEST(Price, SameAmountIgnoresHowItIsWritten) {
  const TPrice dollars = *ParsePrice("$1,199.00");
  EXPECT_TRUE(dollars.SameAmount(*ParsePrice("1199 USD")));
  EXPECT_FALSE(dollars.SameAmount(*ParsePrice("1.199,00 \u20AC")));
}

// Every product of the service's catalogue prices in dollars; the deal row's price text of
// such a description is what the history and the price column parse.
TEST(Price, ReadsThePriceColumnOfTheServicesDescriptions) {
  EXPECT_EQ(ParsePrice(PriceText("Prices from: $2,199.95 at 9 stores"))->Cents, 219995);
  EXPECT_EQ(ParsePrice(PriceText("Prices from: $0.99 at 1 store"))->Cents, 99);
}

TEST(Price, OrderByAmountWithinCurrencyAndUnpricedLastBothWays) {
  const std::vector<std::string> texts = {
      "$20.00 at 2 stores", "call us", "12,00 \u20AC", "$3.50", "ask", "$20.00", "$100.00"};
  EXPECT_EQ(PriceOrder(texts, false), (std::vector<std::size_t>{2, 3, 0, 5, 6, 1, 4}));
  EXPECT_EQ(PriceOrder(texts, true), (std::vector<std::size_t>{2, 6, 0, 5, 3, 1, 4}));
  EXPECT_EQ(PriceOrder({}, false), std::vector<std::size_t>{});
}

}  // namespace
}  // namespace kestrel
