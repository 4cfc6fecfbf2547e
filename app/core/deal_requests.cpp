// One deal list request at a time, and the status text of the last load.
#include "app/core/deal_requests.h"

#include <exception>
#include <utility>

#include "app/core/deal_source.h"

namespace kestrel {

// Runs one request at a time and sorts its end into an outcome. Replace, CancelAll and Idle are
// meant to be called while load() is still running inside Run; they set a flag or index and cancel
// the client, and Run reads these once load() has ended. TLoadState separately keeps what the last
// load gave and words it for display.
bool TDealRequests::Replace(int index) {
  if (!FRunning) return false;
  FNext = index;
  FClient.Cancel();
  return true;
}

void TDealRequests::CancelAll() {
  FCancelled = true;
  FClient.Cancel();
}

void TDealRequests::Idle() {
  if (!FRunning || FOverdue || std::chrono::steady_clock::now() - FStarted < FDeadline) return;
  FOverdue = true;
  FClient.Cancel();
}

TDealRequests::TResult TDealRequests::Run(const std::function<void()>& load) {
  FRunning = true;
  FOverdue = false;
  FStarted = std::chrono::steady_clock::now();
  FNext = -1;
  TResult result{TOutcome::Loaded, -1, {}};
  try {
    load();
  } catch (const std::exception& error) {
    result = {TOutcome::Failed, -1, error.what()};
  }
  FRunning = false;
  // The order ranks the outcomes: cancelling beats a replacement, which beats the deadline.
  // FCancelled is never reset, so later runs end as Cancelled too.
  if (FCancelled) return {TOutcome::Cancelled, -1, {}};
  if (FNext >= 0) return {TOutcome::Replaced, std::exchange(FNext, -1), {}};
  if (FOverdue) return {TOutcome::Failed, -1, NoAnswerError(FFeedHost, FDeadline)};
  return result;
}

namespace {

std::string Format(const std::tm& time, const char* format) {
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, format, &time));
}

}  // namespace

std::string TLoadState::Text(std::time_t now) const {
  if (FLoading) return "Loading\u2026";
  if (!FLastLoaded) return {};
  std::tm loaded{}, today{};
  localtime_r(&*FLastLoaded, &loaded);
  localtime_r(&now, &today);
  std::string text = FLastFailed ? "Last loaded" : FEmpty ? "No offers found" : "Loaded";
  // The year is compared as well, since tm_yday repeats every year.
  if (loaded.tm_year != today.tm_year || loaded.tm_yday != today.tm_yday)
    text += " on " + Format(loaded, "%Y-%m-%d");
  return text + " at " + Format(loaded, "%H:%M");
}

}  // namespace kestrel
