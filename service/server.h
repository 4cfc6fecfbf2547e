// TDealService: the stand-in price-comparison service's HTTP routes over cpp-httplib, the
// feed export and the offer pages, served by a TConnectionLoop. Runs in-process, so tests can
// serve it on a free port.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "service/catalogue.h"
#include "service/connection_loop.h"
#include "service/price_moves.h"

namespace kestrel::service {

// How prices move: PriceAt with Seed, over a TServiceClock(FirstPeriod, Step, Now).
struct TPriceOptions {
  std::uint64_t Seed = 1;
  std::int64_t FirstPeriod = 0;
  std::chrono::seconds Step{0};
  TServiceClock::TNow Now = &TServiceClock::TWall::now;
};

// Routes:
//   GET /export_feeds.php?document_type=rss&limit=N&form_keyword=WORDS (other parameters are
//       ignored): 200 with an RSS 2.0 document of at most N matching offers at the current
//       period's prices, type "application/rss+xml; charset=utf-8", and a session cookie when
//       the request has none. A bad query gives 400 with one of the texts below as a
//       plain-text body. The answer carries an ETag (a hash of the query and the offers with
//       their prices, so it changes exactly when they do; the time of writing the document
//       names does not count) and Last-Modified (the current period's start); a
//       request whose If-None-Match names the ETag, or, without If-None-Match, whose
//       If-Modified-Since is not before Last-Modified, gets 304 and no body.
//   GET /offer/<id>: 200 with the product's HTML page at the current price; 404 for an
//       unknown id.
//   anything else: 404.
// Requests the connection loop refuses (see TServeLimits and TRequestFrame) are answered with
// their status, a plain-text reason, and "Connection: close": 400, 411, 413, 431, and 408 for a
// request not received whole in time.
class TDealService {
 public:
  // Receives one line per answered request, "GET /export_feeds.php 200": method, path (its
  // percent-escapes decoded, then written as LogText writes it, so a line is always one line)
  // and status, no query, no headers; "- - 408" or "- - 431" for a request cut off before its
  // head was read; and "error: <text>" for a route that failed. Called from the serving
  // threads one at a time.
  using TLog = std::function<void(const std::string& line)>;

  explicit TDealService(TCatalogue catalogue, TLog log = {}, TPriceOptions prices = {},
                        TServeLimits limits = {});
  TDealService(const TDealService&) = delete;
  TDealService& operator=(const TDealService&) = delete;

  // Binds address and port (0: a free port) and returns the port bound. Throws
  // std::runtime_error "Cannot listen on <address>:<port>" when binding fails.
  int Bind(const std::string& address, int port);
  // Serves until Stop(); call after Bind. Returns false when serving failed to start.
  bool Listen();
  // Ends Listen(), or makes a later Listen() return at once. Safe from any thread.
  void Stop() { FLoop.Stop(); }
  bool Running() const { return FLoop.Running(); }
  // "http://<address>:<port>" of the bound socket (IPv6 addresses in brackets): the base of
  // the feed's links.
  const std::string& BaseUrl() const { return FBaseUrl; }
  // The clock of the prices; Advance() moves every price to its next period.
  TServiceClock& Clock() { return FClock; }

  // The 400 texts, in the order the query is checked.
  static constexpr const char* kNoDocumentType = "The query lacks document_type.";
  static constexpr const char* kNotRss = "document_type must be rss.";
  static constexpr const char* kNoLimit = "The query lacks limit.";
  static constexpr const char* kBadLimit = "limit must be a positive whole number.";
  static constexpr const char* kNoKeyword = "The query lacks form_keyword.";
  static constexpr const char* kNoWords = "form_keyword holds no words.";
  static constexpr const char* kKeywordNotUtf8 = "form_keyword is not valid UTF-8.";

 private:
  void ServeFeed(const httplib::Request& req, httplib::Response& res);
  void ServeOffer(const httplib::Request& req, httplib::Response& res) const;
  void Log(const std::string& line);
  std::string NewSessionId();

  TProduct Priced(const TProduct& product, std::int64_t period) const;

  TCatalogue FCatalogue;
  TLog FLog;
  std::uint64_t FSeed;
  TServiceClock FClock;
  std::mutex FLogMutex;
  std::mutex FRandomMutex;
  // httplib's parsing, routing and answer writing, run on each request the loop read whole.
  class THttp : public httplib::Server {
   public:
    bool Exchange(httplib::Stream& stream, int refusal, bool closeAfter);
  };

  THttp FServer;
  TConnectionLoop FLoop;
  std::string FBaseUrl;
};

}  // namespace kestrel::service
