// The stand-in service's price moves: repeatable from a seed, within their band, falling for
// some products at each period; and its clock, stepped by time and by hand.
#include "service/price_moves.h"

#include <gtest/gtest.h>

namespace {

using kestrel::service::PriceAt;
using kestrel::service::TProduct;
using kestrel::service::TServiceClock;
using namespace std::chrono_literals;

TEST(PriceMoves, RepeatableFromTheSeedWithinTheirBandAndSomeFallEachPeriod) {
  std::vector<TProduct> products;
  // The ids give prices from 100001 to 100010 cents, so no two products are alike in id or price.
  for (int id = 1; id <= 10; ++id) products.push_back({id, "c", "p", 100000 + id, 3});
  for (const TProduct& product : products) {
    // Period 0 and the periods before it give the catalogue price unchanged.
    EXPECT_EQ(PriceAt(product, 7, 0), product.PriceCents);
    EXPECT_EQ(PriceAt(product, 7, -3), product.PriceCents);
  }
  int differentSeed = 0;
  for (std::int64_t period = 1; period <= 20; ++period) {
    int fell = 0;
    for (const TProduct& product : products) {
      const long long price = PriceAt(product, 7, period);
      EXPECT_EQ(price, PriceAt(product, 7, period));
      // Whole-number division drops the fraction: for 100001 cents the band runs from 85000 to
      // 105001.
      EXPECT_GE(price, product.PriceCents * 85 / 100);
      EXPECT_LE(price, product.PriceCents * 105 / 100);
      // The comparison adds 1 when true. For period 1 the price before is that of period 0, the
      // catalogue price.
      fell += price < PriceAt(product, 7, period - 1);
      differentSeed += price != PriceAt(product, 8, period);
    }
    EXPECT_GE(fell, 1) << "period " << period;
  }
  // There are 20 periods of 10 products, 200 comparisons in total. More than 150 must differ,
  // which leaves room for prices that agree by chance.
  EXPECT_GT(differentSeed, 150);
}

TEST(PriceMoves, TheClockStepsWithTimeAndByHand) {
  TServiceClock::TWall::time_point now = TServiceClock::TWall::time_point(1'800'000'000s) + 300ms;
  // The clock asks this function for the time, and it captures now by reference, so adding to now
  // moves the clock without waiting.
  TServiceClock stepped(4, 10s, [&] { return now; });
  EXPECT_EQ(stepped.Period(), 4);
  EXPECT_EQ(stepped.PeriodStart(), TServiceClock::TWall::time_point(1'800'000'000s));
  now += 25s;
  // 25 seconds hold two full periods of 10, so 4 becomes 6 and that period began at second 20. The
  // 300 ms are dropped from the start.
  EXPECT_EQ(stepped.Period(), 6);
  EXPECT_EQ(stepped.PeriodStart(), TServiceClock::TWall::time_point(1'800'000'020s));
  now += 2s;
  stepped.Advance();
  EXPECT_EQ(stepped.Period(), 7);
  // Advance starts the new period at the present time, second 27, and not at second 30 where the
  // next step was due.
  EXPECT_EQ(stepped.PeriodStart(), TServiceClock::TWall::time_point(1'800'000'027s));

  // A period length of zero turns the steps by time off: an hour passes without effect, and
  // Advance alone moves the clock.
  TServiceClock byHand(0, 0s, [&] { return now; });
  now += 1h;
  EXPECT_EQ(byHand.Period(), 0);
  byHand.Advance();
  byHand.Advance();
  EXPECT_EQ(byHand.Period(), 2);
}

}  // namespace
