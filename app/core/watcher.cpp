// TWatcher: one conditional fetch, its recording and its notification.
#include "app/core/watcher.h"

#include <chrono>
#include <sstream>

#include "app/core/deal_list.h"
#include "feed/read/feed_component.h"

namespace kestrel {

std::int64_t TWatcher::SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TWatcher::TWatcher(simplerss::THTTPClient& client, std::string feedHost, TPriceHistory& history,
                   TWallClock wallClock)
    : FClient(client),
      FFeedHost(std::move(feedHost)),
      FHistory(history),
      FWallClock(std::move(wallClock)) {}

std::optional<TCheckReport> TWatcher::CheckDue(TCheckSchedule::TTime now) {
  if (FChecking) return std::nullopt;
  const std::optional<std::string> watch = FSchedule.Due(now);
  if (!watch) return std::nullopt;
  return Check(*watch, now);
}

TCheckReport TWatcher::Check(const std::string& watch, TCheckSchedule::TTime now) {
  if (FChecking) {
    FSchedule.Postpone(watch, now + kPostponement);
    return {watch, TCheckResult::Postponed, "", std::nullopt};
  }
  FChecking = true;
  struct TDone {
    bool& checking;
    ~TDone() { checking = false; }
  } done{FChecking};
  TCheckReport report = Fetch(watch);
  switch (report.Result) {
    case TCheckResult::Changed:
    case TCheckResult::NotModified:
      FSchedule.Succeeded(watch, now, FTtl[watch]);
      FLastSuccess = FWallClock();
      break;
    case TCheckResult::Failed:
      FSchedule.Failed(watch, now);
      break;
    case TCheckResult::Postponed:
      FSchedule.Postpone(watch, now + kPostponement);
      break;
  }
  return report;
}

TCheckReport TWatcher::Fetch(const std::string& watch) {
  TCheckReport report{watch, TCheckResult::Changed, "", std::nullopt};
  const TWatchRecord record = FHistory.Watch(watch);
  const simplerss::THTTPValidators known =
      record.Checked ? simplerss::THTTPValidators{record.ETag, record.LastModified}
                     : simplerss::THTTPValidators{};
  std::vector<TDealRow> rows;
  simplerss::THTTPConditionalResult answer;
  try {
    // The component's conditional load: redirections, the answer's charset and a 304 alike.
    simplerss::TSimpleRSS rss;
    rss.SetIndyHTTP(&FClient);
    answer = rss.LoadFromHTTP(DealRequestUrl(FFeedHost, watch), known);
    report.MovedTo = answer.MovedTo;
    if (!answer.NotModified) {
      rows = DealRows(*rss.Items());
      const auto* channel = rss.Channel()->Optional();
      FTtl[watch] = std::chrono::minutes(channel->IncludeTTL() ? channel->TTL() : 0);
    }
  } catch (const simplerss::EHTTPAborted& error) {
    report.Result = TCheckResult::Postponed;
    report.Error = error.what();
    return report;
  } catch (const std::exception& error) {
    report.Result = TCheckResult::Failed;
    report.Error = error.what();
    return report;
  }
  if (answer.NotModified) {
    FHistory.RecordNotModified(watch, FWallClock());
    report.Result = TCheckResult::NotModified;
    return report;
  }
  if (record.Checked)
    report.Notification = Summarise(watch, DetectChanges(record.Offers, rows, record.Target));
  FHistory.RecordCheck(watch, rows, answer.Validators.ETag, answer.Validators.LastModified,
                       FWallClock());
  return report;
}

}  // namespace kestrel
