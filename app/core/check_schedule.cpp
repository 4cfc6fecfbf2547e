// TCheckSchedule: due times per watch, back-off and ttl.
#include "app/core/check_schedule.h"

#include <algorithm>

namespace kestrel {

namespace {
// 2^12 minutes is far beyond any interval, so the doubling stops there.
constexpr int kMaxDoublings = 12;
}  // namespace

TCheckSchedule::TCheckSchedule(TDuration interval)
    : FInterval(std::max(interval, kShortestInterval)) {}

TCheckSchedule::TDuration TCheckSchedule::Regular(const TState& state) const {
  // The longer of the two wins: an interval of 60 minutes and a ttl of 90 give 90.
  return std::max(FInterval, state.Ttl);
}

void TCheckSchedule::SetInterval(TDuration interval) {
  FInterval = std::max(interval, kShortestInterval);
  // Counting from the last success rather than from now means a shorter interval can make a watch
  // due at once. Watches that never succeeded keep their time.
  for (auto& [watch, state] : FWatches)
    if (state.LastSuccess && state.Failures == 0) state.DueAt = *state.LastSuccess + Regular(state);
}

void TCheckSchedule::SetWatches(const std::vector<std::string>& watches, TTime now) {
  std::map<std::string, TState> kept;
  int order = 0;
  for (const std::string& watch : watches) {
    // A repeated text keeps its first position and uses up no order number.
    if (kept.contains(watch)) continue;
    const auto known = FWatches.find(watch);
    TState state;
    if (known != FWatches.end()) {
      state = known->second;
    } else {
      state.DueAt = now;
    }
    // Kept watches are renumbered too, so ties follow the new list.
    state.Order = order++;
    kept.emplace(watch, state);
  }
  FWatches = std::move(kept);
}

std::optional<std::string> TCheckSchedule::Due(TTime now) const {
  // The map iterates in text order, not list order, so ties on DueAt must be settled by Order.
  const std::pair<const std::string, TState>* first = nullptr;
  for (const auto& entry : FWatches) {
    const TState& state = entry.second;
    if (state.DueAt > now) continue;
    if (!first || state.DueAt < first->second.DueAt ||
        (state.DueAt == first->second.DueAt && state.Order < first->second.Order))
      first = &entry;
  }
  if (!first) return std::nullopt;
  return first->first;
}

std::optional<TCheckSchedule::TTime> TCheckSchedule::NextDue() const {
  std::optional<TTime> next;
  for (const auto& [watch, state] : FWatches)
    if (!next || state.DueAt < *next) next = state.DueAt;
  return next;
}

void TCheckSchedule::Succeeded(const std::string& watch, TTime now, std::chrono::minutes ttl) {
  const auto found = FWatches.find(watch);
  if (found == FWatches.end()) return;
  TState& state = found->second;
  state.LastSuccess = now;
  // Compared in minutes: a ttl near their range would overflow as seconds.
  state.Ttl = std::clamp(ttl, std::chrono::minutes(0), kLongestTtl);
  state.Failures = 0;
  state.DueAt = now + Regular(state);
}

void TCheckSchedule::Failed(const std::string& watch, TTime now) {
  const auto found = FWatches.find(watch);
  if (found == FWatches.end()) return;
  TState& state = found->second;
  // Read before the increment, so failures in a row wait 1, 2, 4 minutes and so on; with a 60
  // minute interval the seventh would wait 64 and is held to 60. The cap also keeps the shift
  // below within an int.
  const int doublings = std::min(state.Failures, kMaxDoublings);
  ++state.Failures;
  state.DueAt = now + std::min(Regular(state), TDuration(kFirstRetry * (1 << doublings)));
}

void TCheckSchedule::Postpone(const std::string& watch, TTime until) {
  // Failures stays as it was, so a back-off under way resumes at the same step.
  if (const auto found = FWatches.find(watch); found != FWatches.end()) found->second.DueAt = until;
}

void TCheckSchedule::CheckAllNow(TTime now) {
  // With a ttl of 30 minutes and a success at 10:00, a call at 10:10 makes the watch due at 10:30,
  // and one at 10:45 makes it due immediately. A pending retry delay is dropped, but the failure
  // count remains.
  for (auto& [watch, state] : FWatches)
    state.DueAt = state.LastSuccess ? std::max(now, *state.LastSuccess + state.Ttl) : now;
}

int TCheckSchedule::Failures(const std::string& watch) const {
  const auto found = FWatches.find(watch);
  return found == FWatches.end() ? 0 : found->second.Failures;
}

}  // namespace kestrel
