// TWatcher: the background checks of the watch list. One check at a time fetches a watch's
// feed with a conditional GET, records what it holds in the price history and sums up what
// changed in one notification. It owns no timer and no thread: the program calls CheckDue
// when the schedule says, and the client's idle callback keeps the program responsive.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/check_schedule.h"
#include "app/core/offer_changes.h"
#include "app/core/price_history.h"
#include "feed/http/http_client.h"

namespace kestrel {

enum class TCheckResult {
  Changed,      // a new feed was read and recorded (its offers may or may not have changed)
  NotModified,  // 304: the feed is as at the last check
  Failed,       // the request or the document failed; retried after a back-off
  Postponed,    // the request was cancelled (the user asked for a watch meanwhile); due soon
};

struct TCheckReport {
  std::string Watch;
  TCheckResult Result = TCheckResult::Changed;
  std::string Error;                          // the failure's message, for Failed
  std::optional<TNotification> Notification;  // at most one per watch and check
  // Where the request went after a permanent redirection (301/308) of the service, "" when
  // none: the feed host has moved, which the program should say or take over.
  std::string MovedTo;
};

class TWatcher {
 public:
  // Seconds since 1970 UTC, for the history's times.
  using TWallClock = std::function<std::int64_t()>;
  static std::int64_t SystemSeconds();
  // A cancelled check is due again after this.
  static constexpr TCheckSchedule::TDuration kPostponement = std::chrono::seconds(5);

  // client and history must outlive the watcher. feedHost as for DealRequestUrl.
  TWatcher(simplerss::THTTPClient& client, std::string feedHost, TPriceHistory& history,
           TWallClock wallClock = &TWatcher::SystemSeconds);

  TCheckSchedule& Schedule() { return FSchedule; }
  TPriceHistory& History() { return FHistory; }
  const std::string& FeedHost() const { return FFeedHost; }
  void SetFeedHost(std::string host) { FFeedHost = std::move(host); }

  // Checks the watch the schedule has due at now, if any. nullopt when none is due, or while a
  // check is running (a call from the client's idle callback starts nothing).
  std::optional<TCheckReport> CheckDue(TCheckSchedule::TTime now);
  // Checks watch now, whatever the schedule says, and tells the schedule how it went (times
  // count from now, the start of the check: a request takes far less than an interval). A watch
  // the history never saw checked only records its offers: everything would be new. Never
  // throws for the network, the document or the database (the history sets a bad one aside);
  // a check asked for while one runs is Postponed.
  TCheckReport Check(const std::string& watch, TCheckSchedule::TTime now);
  bool Checking() const { return FChecking; }

  // Wall time of the last successful check (Changed or NotModified) of this run.
  std::optional<std::int64_t> LastSuccess() const { return FLastSuccess; }

 private:
  TCheckReport Fetch(const std::string& watch);

  simplerss::THTTPClient& FClient;
  std::string FFeedHost;
  TPriceHistory& FHistory;
  TWallClock FWallClock;
  TCheckSchedule FSchedule;
  std::map<std::string, std::chrono::minutes> FTtl;  // the last feed's ttl per watch
  std::optional<std::int64_t> FLastSuccess;
  bool FChecking = false;
};

}  // namespace kestrel
