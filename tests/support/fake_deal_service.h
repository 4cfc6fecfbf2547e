// TFakeDealService: a loopback stand-in for the price-comparison service's feed export, for
// tests of the clients that ask it: it answers /export_feeds.php with the status and body set
// last, and records each request's target.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

namespace kestrel::testing {

// The target a product search asks the service for, up to the keyword it ends with.
inline constexpr const char* kDealQuery =
    "/export_feeds.php?pid=kovbxlq&document_type=rss&limit=10&topcat_id=all"
    "&category=topcat:all&col_description=1&form_keyword=";

class TFakeDealService {
 public:
  // Serves body with status 200 from the start.
  explicit TFakeDealService(std::string body);

  // Each later request gets status and body (as "application/rss+xml"); a 302 also names
  // "/elsewhere" as its Location.
  void SetAnswer(int status, std::string body);
  void SetAnswer(std::string body) { SetAnswer(200, std::move(body)); }
  // The targets (path and query) requested since the last call, oldest first.
  std::vector<std::string> TakenTargets();
  // "http://127.0.0.1:<port>" followed by pathAndQuery.
  std::string Url(const std::string& pathAndQuery) const { return FServer.Url(pathAndQuery); }

 private:
  std::mutex FMutex;
  int FStatus = 200;
  std::string FBody;
  std::vector<std::string> FTargets;
  TLoopbackServer FServer;
};

}  // namespace kestrel::testing
