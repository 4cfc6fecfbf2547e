// TWatcher: the background checks of the watch list. Each check fetches a watch's feed with a
// conditional GET on a thread of its own, with a client of its own, so a service that never
// answers holds up only its own check, and never the caller's thread: a check running past the
// deadline is cancelled. What a finished check read is recorded in the price history on the
// caller's thread (Finish), which also sums up what changed in one notification per watch.
// It owns no timer: the program calls StartDue when the schedule says and Finish when told.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/check_schedule.h"
#include "app/core/offer_changes.h"
#include "app/core/price_history.h"
#include "feed/http/curl_http_client.h"

namespace kestrel {

enum class TCheckResult {
  Changed,      // a new feed was read and recorded (its offers may or may not have changed)
  NotModified,  // 304: the feed is as at the last check
  Failed,       // the request or the document failed, or no answer came in time; retried later
  Postponed,    // the check was cancelled by CancelAll; due again soon, counting no failure
};

struct TCheckReport {
  std::string Watch;
  TCheckResult Result = TCheckResult::Changed;
  std::string Error;                          // the failure's message, for Failed
  std::optional<TNotification> Notification;  // at most one per watch and check
  // Where the request went after a permanent redirection (301/308) of the service, "" when
  // none: the feed host has moved, which the program should say or take over.
  std::string MovedTo;
  // The offers the check read, for Changed (the window shows them when their watch is shown).
  std::vector<TDealRow> Rows;
};

class TWatcher {
 public:
  using TTime = TCheckSchedule::TTime;
  // Seconds since 1970 UTC, for the history's times.
  using TWallClock = std::function<std::int64_t()>;
  // Sets up the client of one check (its proxy), on the thread that starts the check.
  using TClientSetup = std::function<void(simplerss::TCurlHTTPClient&)>;
  static std::int64_t SystemSeconds();

  // A cancelled check is due again after this.
  static constexpr TCheckSchedule::TDuration kPostponement = std::chrono::seconds(5);
  // Checks running at once; the others wait for a free place.
  static constexpr int kMostChecks = 4;
  // A check that has not ended this long after its start is cancelled and counts as failed.
  static constexpr std::chrono::seconds kDefaultDeadline = std::chrono::seconds(60);

  // history must outlive the watcher. feedHost as for DealRequestUrl.
  TWatcher(std::string feedHost, TPriceHistory& history,
           TWallClock wallClock = &TWatcher::SystemSeconds, TClientSetup setup = {});
  // Cancels the running checks and waits for their threads, which end within a fraction of
  // a second of the cancel whatever the service does.
  ~TWatcher();
  TWatcher(const TWatcher&) = delete;
  TWatcher& operator=(const TWatcher&) = delete;

  TCheckSchedule& Schedule() { return FSchedule; }
  TPriceHistory& History() { return FHistory; }
  const std::string& FeedHost() const { return FFeedHost; }
  // For checks started from now on.
  void SetFeedHost(std::string host) { FFeedHost = std::move(host); }
  std::chrono::seconds Deadline() const { return FDeadline; }
  void SetDeadline(std::chrono::seconds deadline) { FDeadline = deadline; }
  // Called on a check's own thread each time a check has ended, so the owner can call Finish
  // on its thread; it must be safe to call from any thread. Set before the first check.
  void SetOnFinished(std::function<void()> onFinished) { FOnFinished = std::move(onFinished); }

  // Starts checks of the watches the schedule has due at now, earliest first, while fewer
  // than kMostChecks run; returns how many it started. A watch being checked is not due
  // again until its check has finished.
  int StartDue(TTime now);
  // Records every check that has ended and tells the schedule how it went (times count from
  // each check's start), in the order they started. A watch the history never saw checked only
  // records its offers: everything would be new. Never throws for the network, the document
  // or the database (the history sets a bad one aside).
  std::vector<TCheckReport> Finish();
  // Cancels the checks started more than the deadline before now; each then finishes as
  // Failed with NoAnswerError (deal_source.h).
  void CancelOverdue(TTime now);
  // When the earliest running check reaches its deadline; nullopt when none runs.
  std::optional<TTime> NextDeadline() const;
  // Cancels every running check and waits for its thread; they finish as Postponed.
  void CancelAll();
  // Checks started and not yet finished (by Finish).
  int Running() const { return int(FRunning.size()); }

  // Checks watch now, whatever the schedule says, and waits for it (from the caller's thread,
  // without events): for tests and tools. Other checks that end meanwhile stay for Finish.
  TCheckReport Check(const std::string& watch, TTime now);

  // Wall time of the last successful check (Changed or NotModified) of this run.
  std::optional<std::int64_t> LastSuccess() const { return FLastSuccess; }

 private:
  struct TRun;
  TRun& Start(const std::string& watch, TTime now);
  TCheckReport Complete(TRun& run);
  void Wait(const std::function<bool()>& done);

  std::string FFeedHost;
  TPriceHistory& FHistory;
  TWallClock FWallClock;
  TClientSetup FSetup;
  std::function<void()> FOnFinished;
  std::chrono::seconds FDeadline = kDefaultDeadline;
  TCheckSchedule FSchedule;
  std::map<std::string, std::chrono::minutes> FTtl;  // the last feed's ttl per watch
  std::optional<std::int64_t> FLastSuccess;
  std::vector<std::unique_ptr<TRun>> FRunning;  // in start order
  std::mutex FMutex;                            // guards the ending of runs for Wait
  std::condition_variable FEnded;
};

}  // namespace kestrel
