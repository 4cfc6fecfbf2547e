// PriceAt's draw and the period clock.
#include "service/price_moves.h"

namespace kestrel::service {

namespace {

// SplitMix64: a well-mixed 64-bit value from any 64-bit input, the same on every machine.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

constexpr int kLowestPercent = 85;
constexpr int kPercentSpan = 21;  // 85..105

std::chrono::system_clock::time_point WholeSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::floor<std::chrono::seconds>(t);
}

}  // namespace

long long PriceAt(const TProduct& product, std::uint64_t seed, std::int64_t period) {
  if (period <= 0) return product.PriceCents;
  // Mixing between the XORs keeps the inputs apart: a plain XOR would give seed 1 with id 2 the
  // same draw as seed 2 with id 1.
  const std::uint64_t draw =
      Mix(Mix(seed ^ Mix(std::uint64_t(product.Id))) ^ std::uint64_t(period));
  const long long percent = kLowestPercent + static_cast<long long>(draw % kPercentSpan);
  // Multiplies before dividing to keep the cents: 1999 at 85% is 169915 / 100 = 1699.
  return product.PriceCents * percent / 100;
}

// FStart calls FNow and FLastAdvance copies FStart, so the members must stay declared in this
// order.
TServiceClock::TServiceClock(std::int64_t firstPeriod, std::chrono::seconds step, TNow now)
    : FNow(std::move(now)),
      FStart(WholeSeconds(FNow())),
      FFirst(firstPeriod),
      FStep(step),
      FLastAdvance(FStart) {}

std::int64_t TServiceClock::Steps(TWall::time_point now) const {
  // A clock set back to before the start counts as no steps rather than negative ones.
  if (FStep.count() <= 0 || now < FStart) return 0;
  return (now - FStart) / FStep;
}

std::int64_t TServiceClock::Period() const {
  std::lock_guard lock(FMutex);
  return FFirst + FAdvanced + Steps(FNow());
}

TServiceClock::TWall::time_point TServiceClock::PeriodStart() const {
  std::lock_guard lock(FMutex);
  const TWall::time_point stepped = FStart + Steps(FNow()) * FStep;
  // Time steps and Advance both begin periods, so the later of the two moments began the current
  // one.
  return std::max(stepped, FLastAdvance);
}

void TServiceClock::Advance() {
  std::lock_guard lock(FMutex);
  ++FAdvanced;
  FLastAdvance = WholeSeconds(FNow());
}

}  // namespace kestrel::service
