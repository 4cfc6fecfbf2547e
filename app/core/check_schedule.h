// TCheckSchedule: when each watch is next checked in the background. It never asks for a feed
// more often than the feed's ttl allows, backs off after failures, and names one watch at a
// time; it runs nothing itself, so the caller decides how checks are made and tests give it
// times.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/watch_settings.h"

namespace kestrel {

class TCheckSchedule {
 public:
  using TClock = std::chrono::steady_clock;
  using TTime = TClock::time_point;
  using TDuration = std::chrono::seconds;

  static constexpr TDuration kDefaultInterval = std::chrono::minutes(60);
  static constexpr TDuration kShortestInterval = std::chrono::seconds(1);
  // The first retry after a failure; each further failure doubles it, up to the interval.
  static constexpr TDuration kFirstRetry = std::chrono::minutes(1);
  // The longest interval the window offers.
  static constexpr std::chrono::minutes kLongestTtl{kLongestIntervalMinutes};

  // interval below kShortestInterval is taken as kShortestInterval.
  explicit TCheckSchedule(TDuration interval = kDefaultInterval);

  TDuration Interval() const { return FInterval; }
  // Watches checked successfully are next due at their last success plus the new interval
  // (or their ttl, when longer); that may be now. Retries after failures keep their time.
  void SetInterval(TDuration interval);

  // The watches to check. Texts count exactly as written; a text listed twice is one watch,
  // since it makes one request. A watch kept from before keeps its times; a new one is due at
  // now; one no longer listed is forgotten.
  void SetWatches(const std::vector<std::string>& watches, TTime now);

  // The watch due earliest at or before now (the first of the list on a tie); nullopt when
  // none is due yet or there are no watches.
  std::optional<std::string> Due(TTime now) const;
  // When the earliest watch falls due (possibly in the past); nullopt without watches.
  std::optional<TTime> NextDue() const;

  // The check of watch at now succeeded. ttl is what the feed asked for (zero: nothing; at most
  // kLongestTtl counts, so a feed cannot stop the checks); the watch is next due at now plus
  // the longer of the interval and ttl. Unknown watches (removed
  // meanwhile) are ignored, by this and the calls below.
  void Succeeded(const std::string& watch, TTime now, std::chrono::minutes ttl);
  // The check failed: next due after kFirstRetry doubled for each failure in a row before this
  // one, never later than a regular check would be.
  void Failed(const std::string& watch, TTime now);
  // The check did not happen (the client was busy, or the user's request took precedence):
  // due again at until, without counting a failure.
  void Postpone(const std::string& watch, TTime until);
  // Every watch is due at now, or once its ttl since its last success has passed when that is
  // later: a check asked for by hand still keeps to what the feed asked.
  void CheckAllNow(TTime now);

  // Failed checks in a row; 0 for an unknown watch.
  int Failures(const std::string& watch) const;

 private:
  struct TState {
    int Order = 0;  // position in the list, for ties
    TTime DueAt;
    std::optional<TTime> LastSuccess;
    TDuration Ttl{0};
    int Failures = 0;
  };
  TDuration Regular(const TState& state) const;

  TDuration FInterval;
  std::map<std::string, TState> FWatches;
};

}  // namespace kestrel
