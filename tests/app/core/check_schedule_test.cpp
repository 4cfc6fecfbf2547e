// The background schedule: first checks, the interval and the feed's ttl, back-off after
// failures, and watches added or removed between checks.
#include "app/core/check_schedule.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrel {
namespace {

using namespace std::chrono_literals;
using TTime = TCheckSchedule::TTime;

// Drives the schedule with made-up times instead of a real clock, so hours of waiting are tested
// at once. Tests give it a list of watches, ask which one is due, and report each check as
// succeeded or failed, which sets that watch's next time. kStart lies well above zero, and the
// tests express their times as offsets from it.
const TTime kStart = TTime(1000h);

// Checks every watch that is due at now, succeeding, and returns them in the order checked.
std::vector<std::string> CheckDue(TCheckSchedule& schedule, TTime now) {
  std::vector<std::string> checked;
  // Ends only because Succeeded moves the watch past now; without that call Due would return the
  // same watch again. A ttl of 0 leaves the interval to decide.
  while (const auto watch = schedule.Due(now)) {
    checked.push_back(*watch);
    schedule.Succeeded(*watch, now, 0min);
  }
  return checked;
}

TEST(CheckSchedule, NewWatchesAreDueAtOnceInListOrderAndEachTextOnce) {
  TCheckSchedule schedule;
  schedule.SetWatches({"tv", "camera", "tv", "lens"}, kStart);
  EXPECT_EQ(schedule.NextDue(), kStart);
  EXPECT_EQ(CheckDue(schedule, kStart), (std::vector<std::string>{"tv", "camera", "lens"}));
  EXPECT_EQ(schedule.Due(kStart + 59min), std::nullopt);
  EXPECT_EQ(schedule.NextDue(), kStart + 60min);
  EXPECT_EQ(schedule.Due(kStart + 60min), "tv");
}

TEST(CheckSchedule, NoWatchesNothingDue) {
  TCheckSchedule schedule;
  EXPECT_EQ(schedule.Due(kStart), std::nullopt);
  EXPECT_EQ(schedule.NextDue(), std::nullopt);
}

// A feed's ttl holds any number: one beyond the longest interval (a week) counts as a week, so
// no feed can stop the checks for years, nor make the time of the next one overflow.
TEST(CheckSchedule, ATtlCountsAtMostAWeek) {
  for (const std::chrono::minutes ttl :
       {std::chrono::minutes(7 * 24 * 60 + 1),
        std::chrono::minutes(std::numeric_limits<int>::max()), std::chrono::minutes::max()}) {
    TCheckSchedule schedule;
    schedule.SetWatches({"tv"}, kStart);
    schedule.Succeeded("tv", kStart, ttl);
    EXPECT_EQ(schedule.NextDue(), kStart + 7 * 24h) << ttl.count();
    schedule.CheckAllNow(kStart + 1h);
    EXPECT_EQ(schedule.NextDue(), kStart + 7 * 24h) << ttl.count();
  }
}

TEST(CheckSchedule, ALongerTtlWinsOverTheIntervalAndOverACheckByHand) {
  TCheckSchedule schedule(10min);
  schedule.SetWatches({"tv", "camera"}, kStart);
  schedule.Succeeded("tv", kStart, 90min);
  schedule.Succeeded("camera", kStart, 5min);
  EXPECT_EQ(schedule.Due(kStart + 10min), "camera");  // ttl shorter than the interval
  schedule.Succeeded("camera", kStart + 10min, 5min);
  // Camera has been due since minute 20, ten minutes after its last check, while tv waits for its
  // ttl at minute 90.
  EXPECT_EQ(schedule.Due(kStart + 89min), "camera");
  schedule.Succeeded("camera", kStart + 89min, 5min);
  EXPECT_EQ(schedule.Due(kStart + 90min), "tv");

  schedule.SetInterval(1s);
  EXPECT_EQ(schedule.NextDue(), kStart + 90min);  // tv's ttl, camera at 89 min + 5 min
  // A check by hand brings tv forward, as its ttl has run out, but camera stays held until minute
  // 94.
  schedule.CheckAllNow(kStart + 91min);
  EXPECT_EQ(schedule.Due(kStart + 91min), "tv");
  schedule.Succeeded("tv", kStart + 91min, 90min);
  EXPECT_EQ(schedule.Due(kStart + 93min), std::nullopt);  // camera's ttl runs to 94 min
  EXPECT_EQ(schedule.Due(kStart + 94min), "camera");
}

TEST(CheckSchedule, FailuresBackOffByDoublingUpToTheInterval) {
  TCheckSchedule schedule(20min);
  schedule.SetWatches({"tv"}, kStart);
  TTime now = kStart;
  std::vector<std::chrono::minutes> waits;
  // Each failure is reported exactly when the retry falls due, so the differences are the pure
  // waits. The sixth would be 32 minutes but is cut to the interval of 20.
  for (int i = 0; i < 7; ++i) {
    schedule.Failed("tv", now);
    const TTime next = *schedule.NextDue();
    waits.push_back(std::chrono::duration_cast<std::chrono::minutes>(next - now));
    now = next;
  }
  EXPECT_EQ(waits,
            (std::vector<std::chrono::minutes>{1min, 2min, 4min, 8min, 16min, 20min, 20min}));
  EXPECT_EQ(schedule.Failures("tv"), 7);
  schedule.Succeeded("tv", now, 0min);
  EXPECT_EQ(schedule.Failures("tv"), 0);
  schedule.Failed("tv", now + 20min);
  EXPECT_EQ(schedule.NextDue(), now + 21min);  // the back-off starts again
}

TEST(CheckSchedule, ManyFailuresNeverOverflowTheWait) {
  TCheckSchedule schedule(std::chrono::hours(24 * 365));
  schedule.SetWatches({"tv"}, kStart);
  // Doubling stops at 4096 first retries, which is 2^12. The year-long interval is longer than
  // that, so it is not what limits the wait here.
  for (int i = 0; i < 100; ++i) schedule.Failed("tv", kStart);
  EXPECT_EQ(schedule.NextDue(), kStart + TCheckSchedule::kFirstRetry * 4096);
}

TEST(CheckSchedule, AShorterIntervalBringsRegularChecksForwardButNotRetries) {
  TCheckSchedule schedule;
  schedule.SetWatches({"tv", "camera"}, kStart);
  schedule.Succeeded("tv", kStart, 0min);
  schedule.Failed("camera", kStart);
  // Tv, checked at the start, moves from minute 60 to minute 5. Camera keeps its retry at minute 1
  // and stays due until it is checked or postponed.
  schedule.SetInterval(5min);
  EXPECT_EQ(schedule.Due(kStart + 1min), "camera");
  EXPECT_EQ(schedule.Due(kStart + 4min), "camera");
  // Postponing moves the time but leaves the failure count at 1, so the back-off is not reset.
  schedule.Postpone("camera", kStart + 30min);
  EXPECT_EQ(schedule.Due(kStart + 5min), "tv");
  EXPECT_EQ(schedule.Failures("camera"), 1);
  schedule.SetInterval(0s);
  EXPECT_EQ(schedule.Interval(), TCheckSchedule::kShortestInterval);
}

TEST(CheckSchedule, KeptWatchesKeepTheirTimesNewOnesAreDueRemovedOnesForgotten) {
  TCheckSchedule schedule;
  schedule.SetWatches({"tv", "camera"}, kStart);
  CheckDue(schedule, kStart);
  schedule.SetWatches({"camera", "lens"}, kStart + 10min);
  EXPECT_EQ(CheckDue(schedule, kStart + 10min), (std::vector<std::string>{"lens"}));
  // Late results for a removed watch must neither bring it back nor start a failure count.
  schedule.Succeeded("tv", kStart + 10min, 0min);  // a check that ended after its removal
  schedule.Failed("tv", kStart + 10min);
  EXPECT_EQ(schedule.Failures("tv"), 0);
  // Camera still counts from its check at the start, so it is due at minute 60; lens, checked at
  // minute 10, is not due before minute 70.
  EXPECT_EQ(CheckDue(schedule, kStart + 60min), (std::vector<std::string>{"camera"}));
}

}  // namespace
}  // namespace kestrel
