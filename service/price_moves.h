// How the stand-in service's prices move: a clock of numbered periods (driven by real time,
// by hand, or both) and a price per product and period drawn from a seed, so that a run can
// be repeated exactly and a demonstration sees prices fall.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "service/catalogue.h"

namespace kestrel::service {

// The product's lowest price in period, in cents: the catalogue's price in period 0 and
// before; in later periods 85% to 105% of it (rounded down to a cent), drawn from seed, the
// product and the period alone.
long long PriceAt(const TProduct& product, std::uint64_t seed, std::int64_t period);

// The service's clock. The period is firstPeriod, plus one per Advance(), plus one per step
// of time since construction (no steps when step is zero).
class TServiceClock {
 public:
  using TWall = std::chrono::system_clock;
  using TNow = std::function<TWall::time_point()>;

  explicit TServiceClock(std::int64_t firstPeriod = 0,
                         std::chrono::seconds step = std::chrono::seconds(0),
                         TNow now = &TWall::now);

  std::int64_t Period() const;
  // When the current period began, to the second: what Last-Modified reports.
  TWall::time_point PeriodStart() const;
  // The time the clock was given (the wall clock unless the constructor got another): what
  // the served documents name as their time of writing.
  TWall::time_point Now() const { return FNow(); }
  // Moves to the next period now. Safe from any thread.
  void Advance();

 private:
  std::int64_t Steps(TWall::time_point now) const;

  mutable std::mutex FMutex;
  TNow FNow;
  TWall::time_point FStart;
  std::int64_t FFirst;
  std::chrono::seconds FStep;
  std::int64_t FAdvanced = 0;
  TWall::time_point FLastAdvance;
};

}  // namespace kestrel::service
