// TWatcher: checks on threads of their own, recorded on the caller's thread.
#include "app/core/watcher.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "app/core/deal_source.h"

namespace kestrel {

// One check: what its thread is given, what it found, and the thread itself.
struct TWatcher::TRun {
  // Set before the thread starts.
  TWatchKey Key;  // the service asked and the watch
  TTime Started;
  simplerss::THTTPValidators Known;
  simplerss::TCurlHTTPClient Client;
  std::atomic<bool> Cancelled = false;  // CancelAll
  std::atomic<bool> Overdue = false;    // CancelOverdue
  std::atomic<bool> Ended = false;      // the results below are written
  // Written by the thread before Ended.
  bool NotModified = false;
  simplerss::THTTPValidators Validators;
  std::vector<TDealRow> Rows;
  std::chrono::minutes Ttl{0};
  std::string MovedTo;
  bool Aborted = false;
  std::string Error;
  std::thread Thread;

  // The thread's work: fetch and read, nothing shared but the flags.
  void Fetch() {
    // Checked at least every 250 ms while the request waits; a cancel before the request
    // began is honoured here too.
    Client.SetIdleCallback([this] {
      if (Cancelled || Overdue) Client.Cancel();
    });
    try {
      if (Cancelled || Overdue) throw simplerss::EHTTPAborted("Operation aborted.");
      TDealFetch fetch = FetchDeals(Client, Key.Service, Key.Watch, Known);
      NotModified = fetch.NotModified;
      Validators = std::move(fetch.Validators);
      MovedTo = std::move(fetch.MovedTo);
      Rows = std::move(fetch.Rows);
      Ttl = fetch.Ttl;
    } catch (const simplerss::EHTTPAborted& error) {
      Aborted = true;
      Error = error.what();
    } catch (const std::exception& error) {
      Error = error.what();
    }
  }
};

std::int64_t TWatcher::SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TWatcher::TWatcher(std::string feedHost, TPriceHistory& history, TWallClock wallClock,
                   TClientSetup setup)
    : FFeedHost(std::move(feedHost)),
      FHistory(history),
      FWallClock(std::move(wallClock)),
      FSetup(std::move(setup)) {}

TWatcher::~TWatcher() { CancelAll(); }

TWatcher::TRun& TWatcher::Start(const std::string& watch, TTime now) {
  auto run = std::make_unique<TRun>();
  run->Key = {FFeedHost, watch};
  run->Started = now;
  const TWatchRecord record = FHistory.Watch(run->Key);
  if (record.Checked) run->Known = {record.ETag, record.LastModified};
  if (FSetup) FSetup(run->Client);
  // Not due again while it runs; its end sets the real next time.
  FSchedule.Postpone(watch, now + FDeadline + kPostponement);
  TRun& started = *run;
  FRunning.push_back(std::move(run));
  started.Thread = std::thread([this, &started] {
    started.Fetch();
    {
      std::lock_guard lock(FMutex);
      started.Ended = true;
    }
    FEnded.notify_all();
    if (FOnFinished) FOnFinished();
  });
  return started;
}

int TWatcher::StartDue(TTime now) {
  int started = 0;
  while (Running() < kMostChecks) {
    const std::optional<std::string> watch = FSchedule.Due(now);
    if (!watch) break;
    Start(*watch, now);
    ++started;
  }
  return started;
}

void TWatcher::CancelOverdue(TTime now) {
  for (const auto& run : FRunning)
    if (now - run->Started >= FDeadline) run->Overdue = true;
}

std::optional<TWatcher::TTime> TWatcher::NextDeadline() const {
  std::optional<TTime> next;
  for (const auto& run : FRunning)
    if (!run->Ended && !run->Overdue && (!next || run->Started + FDeadline < *next))
      next = run->Started + FDeadline;
  return next;
}

void TWatcher::Wait(const std::function<bool()>& done) {
  std::unique_lock lock(FMutex);
  FEnded.wait(lock, done);
}

void TWatcher::CancelAll() {
  for (const auto& run : FRunning) {
    run->Cancelled = true;
    run->Client.Cancel();
  }
  Wait([this] {
    return std::all_of(FRunning.begin(), FRunning.end(),
                       [](const auto& run) { return run->Ended.load(); });
  });
  for (const auto& run : FRunning)
    if (run->Thread.joinable()) run->Thread.join();
}

std::vector<TCheckReport> TWatcher::Finish() {
  std::vector<TCheckReport> reports;
  for (auto it = FRunning.begin(); it != FRunning.end();) {
    if (!(*it)->Ended) {
      ++it;
      continue;
    }
    std::unique_ptr<TRun> run = std::move(*it);
    it = FRunning.erase(it);
    reports.push_back(Complete(*run));
  }
  return reports;
}

TCheckReport TWatcher::Check(const std::string& watch, TTime now) {
  TRun& run = Start(watch, now);
  Wait([&run] { return run.Ended.load(); });
  const auto found = std::find_if(FRunning.begin(), FRunning.end(),
                                  [&run](const auto& each) { return each.get() == &run; });
  std::unique_ptr<TRun> owned = std::move(*found);
  FRunning.erase(found);
  return Complete(*owned);
}

// Joins the run's thread and records what it found.
TCheckReport TWatcher::Complete(TRun& run) {
  if (run.Thread.joinable()) run.Thread.join();
  const std::string& watch = run.Key.Watch;
  TCheckReport report{watch, TCheckResult::Changed, "", std::nullopt, run.MovedTo, {}};
  if (run.Aborted && run.Overdue && !run.Cancelled) {
    report.Result = TCheckResult::Failed;
    report.Error = NoAnswerError(run.Key.Service, FDeadline);
  } else if (run.Aborted) {
    report.Result = TCheckResult::Postponed;
    report.Error = run.Error;
  } else if (!run.Error.empty()) {
    report.Result = TCheckResult::Failed;
    report.Error = run.Error;
  } else if (run.NotModified) {
    FHistory.RecordNotModified(run.Key, FWallClock());
    report.Result = TCheckResult::NotModified;
  } else {
    FTtl[watch] = run.Ttl;
    // Read now, not at the start: a target set while the check ran counts.
    const TWatchRecord record = FHistory.Watch(run.Key);
    if (record.Checked)
      report.Notification = Summarise(watch, DetectChanges(record.Offers, run.Rows, record.Target));
    FHistory.RecordCheck(run.Key, run.Rows, run.Validators.ETag, run.Validators.LastModified,
                         FWallClock());
    report.Rows = std::move(run.Rows);
  }
  switch (report.Result) {
    case TCheckResult::Changed:
    case TCheckResult::NotModified:
      FSchedule.Succeeded(watch, run.Started, FTtl[watch]);
      FLastSuccess = FWallClock();
      break;
    case TCheckResult::Failed:
      FSchedule.Failed(watch, run.Started);
      break;
    case TCheckResult::Postponed:
      FSchedule.Postpone(watch, run.Started + kPostponement);
      break;
  }
  return report;
}

}  // namespace kestrel
