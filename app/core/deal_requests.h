// The deal list's requests one at a time: a watch asked for while one is in flight replaces
// it, the end of the program cancels it, and what the status bar says of them.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "feed/http/curl_http_client.h"

namespace kestrel {

// A request runs inside Run() while the client calls its idle callback, where the user can
// ask for another watch (Replace) or end the program (CancelAll).
class TDealRequests {
 public:
  explicit TDealRequests(simplerss::TCurlHTTPClient& client) : FClient(client) {}

  enum class TOutcome {
    Loaded,     // load() returned
    Failed,     // load() threw: Message says why
    Replaced,   // Replace() was called meanwhile: Next is the watch to show now
    Cancelled,  // CancelAll() was called meanwhile: nothing more is shown
  };
  struct TResult {
    TOutcome Outcome;
    int Next = -1;
    std::string Message;
  };

  // A request that has not ended this long after its start is cancelled and fails.
  static constexpr std::chrono::seconds kDefaultDeadline = std::chrono::seconds(30);

  // True while a request runs.
  bool Busy() const { return FRunning; }
  std::chrono::seconds Deadline() const { return FDeadline; }
  void SetDeadline(std::chrono::seconds deadline) { FDeadline = deadline; }
  // The service the requests go to, named by the message of a request past its deadline.
  void SetFeedHost(std::string feedHost) { FFeedHost = std::move(feedHost); }
  // Call from the client's idle callback: cancels the request once it has run past the
  // deadline; Run then gives Failed with NoAnswerError (deal_source.h).
  void Idle();
  // While a request runs: cancels it and makes index the watch to show once it has returned
  // (a later call wins). Returns false, doing nothing, when none runs.
  bool Replace(int index);
  // Cancels the request in flight, if any, for good.
  void CancelAll();
  // Runs load(), the fetch of one watch through the client. A request cancelled by Replace or
  // CancelAll ends as Replaced or Cancelled whatever load() threw; an exception of load()
  // gives Failed with its message.
  TResult Run(const std::function<void()>& load);

 private:
  simplerss::TCurlHTTPClient& FClient;
  bool FRunning = false;
  bool FCancelled = false;
  bool FOverdue = false;
  std::chrono::seconds FDeadline = kDefaultDeadline;
  std::string FFeedHost;
  std::chrono::steady_clock::time_point FStarted;
  int FNext = -1;
};

// What the status bar says of the deal list's requests: "Loading…" while one runs, then when
// the list was last loaded.
class TLoadState {
 public:
  void Started() { FLoading = true; }
  // offers: how many the list now shows.
  void Loaded(std::time_t when, std::size_t offers) {
    FLoading = false, FLastLoaded = when, FLastFailed = false, FEmpty = offers == 0;
  }
  void Failed() { FLoading = false, FLastFailed = true; }
  // Cancelled: back to what was said before the request.
  void Stopped() { FLoading = false; }

  // "Loading…" while a request runs; "" before any load succeeded; else "Loaded at HH:MM"
  // ("No offers found at HH:MM" when the service had none, "Last loaded at HH:MM" when a
  // request failed after it), with " on YYYY-MM-DD" in place of " at" before the time when that
  // was not on the day of now. Local time.
  std::string Text(std::time_t now) const;

 private:
  bool FLoading = false;
  bool FLastFailed = false;
  bool FEmpty = false;
  std::optional<std::time_t> FLastLoaded;
};

}  // namespace kestrel
