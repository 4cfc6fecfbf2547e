// Rounds of background checks and their one notification.
#include "app/core/check_round.h"

#include <algorithm>

#include "app/core/deal_list.h"
#include "app/core/menu_captions.h"

namespace kestrel {

std::string ShortFailure(const std::string& error) {
  const std::size_t blank = error.rfind("\n\n");
  return SingleLine(blank == std::string::npos ? error : error.substr(blank + 2), true);
}

void TCheckRound::Add(const TCheckReport& report) {
  FChecked.insert(report.Watch);
  switch (report.Result) {
    case TCheckResult::Changed:
    case TCheckResult::NotModified:
      FSucceeding.insert(report.Watch);
      if (report.Notification) {
        FNews.push_back(*report.Notification);
        FWithOffers.push_back(report.Watch);
      }
      break;
    case TCheckResult::Failed:
      if (FSucceeding.erase(report.Watch) > 0) {
        FNews.push_back({report.Watch, "Checking \"" + ElideCaption(report.Watch) + "\" failed",
                         ShortFailure(report.Error)});
      }
      break;
    case TCheckResult::Postponed:
      FChecked.erase(report.Watch);  // it is checked again soon, in this round
      break;
  }
}

std::optional<TRoundNews> TCheckRound::TakeIfOver(const std::vector<std::string>& watches,
                                                  int running,
                                                  std::optional<TDuration> untilNextDue,
                                                  TDuration gap) {
  const bool allChecked = std::all_of(watches.begin(), watches.end(), [this](const auto& watch) {
    return FChecked.contains(watch);
  });
  const bool quiet = running == 0 && (!untilNextDue || *untilNextDue >= gap);
  if (FChecked.empty() || !(allChecked || quiet)) return std::nullopt;
  std::optional<TRoundNews> news;
  if (std::optional<TNotification> shown = SummariseRound(FNews))
    news = TRoundNews{std::move(*shown), std::move(FWithOffers)};
  FNews.clear();
  FWithOffers.clear();
  FChecked.clear();
  return news;
}

}  // namespace kestrel
