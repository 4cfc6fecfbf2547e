/*
 * Answers one path with the status and body held at that moment and queues each target; the
 * handler runs on server threads, so FMutex guards all three against the test's calls.
 */
#include "tests/support/fake_deal_service.h"

#include <utility>

namespace kestrel::testing {

TFakeDealService::TFakeDealService(std::string body) : FBody(std::move(body)) {
  FServer.Get("/export_feeds.php", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(FMutex);
    FTargets.push_back(req.target);
    res.status = FStatus;
    if (FStatus == 302) res.set_header("Location", "/elsewhere");
    res.set_content(FBody, "application/rss+xml");
  });
  FServer.Start();
}

void TFakeDealService::SetAnswer(int status, std::string body) {
  std::lock_guard lock(FMutex);
  FStatus = status;
  FBody = std::move(body);
}

std::vector<std::string> TFakeDealService::TakenTargets() {
  std::lock_guard lock(FMutex);
  // Taking and emptying under one lock means no target is lost or reported twice.
  return std::exchange(FTargets, {});
}

}  // namespace kestrel::testing
