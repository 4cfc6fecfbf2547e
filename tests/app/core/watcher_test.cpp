// Background checks against a real loopback service whose offers change between checks: the
// first check records, later ones notify once per watch, unchanged feeds cost a 304, failures
// back off, a cancelled check is postponed, and the feed's ttl and the target price count.
#include "app/core/watcher.h"

#include <gtest/gtest.h>

#include <mutex>

#include "feed/http/curl_http_client.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using namespace std::chrono_literals;
using TTime = TCheckSchedule::TTime;

const TTime kStart = TTime(1000h);

// Serves /export_feeds.php: the offers set for a keyword, an ETag that changes with them, and
// 304 for a request that names the current one.
class TChangingService {
 public:
  TChangingService() {
    FServer.Get("/export_feeds.php", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(FMutex);
      ++Requests;
      if (Status != 200) {
        res.status = Status;
        return;
      }
      const std::string etag = "\"" + std::to_string(FVersion) + "\"";
      res.set_header("ETag", etag);
      if (req.get_header_value("If-None-Match") == etag) {
        ++NotModified;
        res.status = 304;
        return;
      }
      std::string items;
      for (const TDealRow& offer : FOffers[req.get_param_value("form_keyword")])
        items += "<item><title>" + offer.Caption + "</title><link>" + offer.Link +
                 "</link><description>Prices from: " + offer.Price +
                 " at 3 stores</description></item>";
      res.set_content(
          "<rss version=\"2.0\"><channel><title>t</title><link>http://x/</link>"
          "<description>d</description>" +
              Ttl + items + "</channel></rss>",
          "application/rss+xml");
    });
    FServer.Start();
  }
  void SetOffers(const std::string& keyword, std::vector<TDealRow> offers) {
    std::lock_guard lock(FMutex);
    FOffers[keyword] = std::move(offers);
    ++FVersion;
  }
  std::string Host() const { return FServer.Url(""); }

  int Requests = 0, NotModified = 0, Status = 200;
  std::string Ttl;

 private:
  testing::TLoopbackServer FServer;
  std::mutex FMutex;
  std::map<std::string, std::vector<TDealRow>> FOffers;
  int FVersion = 0;
};

class WatcherTest : public ::testing::Test {
 protected:
  WatcherTest() {
    client.SetIdleCallback([this] {
      if (onIdle) onIdle();
    });
  }

  TCheckReport CheckAt(const std::string& watch, TTime now) { return watcher.Check(watch, now); }

  TChangingService service;
  testing::TTempDir dir;
  simplerss::TCurlHTTPClient client;
  TPriceHistory history{dir.File("history.sqlite")};
  std::int64_t wall = 1'800'000'000;
  TWatcher watcher{client, service.Host(), history, [this] { return wall; }};
  std::function<void()> onIdle;
};

TEST_F(WatcherTest, FirstCheckRecordsLaterOnesNotifyOnceAndUnchangedFeedsCostA304) {
  service.SetOffers("tv",
                    {{"Sonex TV", "$999.00", "/offer/1"}, {"Lumera TV", "$499.00", "/offer/2"}});
  watcher.Schedule().SetWatches({"tv"}, kStart);

  TCheckReport report = *watcher.CheckDue(kStart);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(report.Notification, std::nullopt);  // a first check has nothing to compare with
  EXPECT_EQ(watcher.LastSuccess(), wall);
  EXPECT_EQ(watcher.CheckDue(kStart + 59min), std::nullopt);

  wall += 3600;
  report = *watcher.CheckDue(kStart + 60min);
  EXPECT_EQ(report.Result, TCheckResult::NotModified);
  EXPECT_EQ(report.Notification, std::nullopt);
  EXPECT_EQ(service.NotModified, 1);

  service.SetOffers("tv", {{"Sonex TV", "$899.00", "/offer/1"},
                           {"Lumera TV", "$499.00", "/offer/2"},
                           {"Nikara TV", "$1,299.00", "/offer/3"}});
  wall += 3600;
  report = *watcher.CheckDue(kStart + 120min);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(report.Notification,
            (TNotification{"tv", "2 deals for \"tv\"",
                           "Sonex TV: $999.00 \u2192 $899.00\nNikara TV: $1,299.00 (new)"}));
  EXPECT_EQ(service.Requests, 3);
  EXPECT_EQ(history.Offer("tv", "/offer/1")->Points.size(), 2u);
  EXPECT_EQ(history.Offer("tv", "/offer/2")->LastSeen, wall);
}

TEST_F(WatcherTest, FailedChecksBackOffAndNeverNotify) {
  watcher.Schedule().SetWatches({"tv"}, kStart);
  service.Status = 500;
  TCheckReport report = *watcher.CheckDue(kStart);
  EXPECT_EQ(report.Result, TCheckResult::Failed);
  EXPECT_TRUE(report.Error.starts_with("HTTP/1.1 500 Internal Server Error (http://127.0.0.1:"))
      << report.Error;
  EXPECT_EQ(watcher.LastSuccess(), std::nullopt);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 1min);
  report = *watcher.CheckDue(kStart + 1min);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 3min);

  service.Status = 200;
  report = *watcher.CheckDue(kStart + 3min);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(watcher.Schedule().Failures("tv"), 0);

  watcher.SetFeedHost("http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort()));
  report = watcher.Check("tv", kStart + 63min);
  EXPECT_EQ(report.Result, TCheckResult::Failed);
  EXPECT_TRUE(report.Error.starts_with("Cannot connect to 127.0.0.1 port")) << report.Error;
}

TEST_F(WatcherTest, AServiceThatMovedForGoodIsFollowedAndReported) {
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  testing::TLoopbackServer old;
  old.Get("/export_feeds.php", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", DealRequestUrl(service.Host(), "tv"));
  });
  old.Start();
  watcher.SetFeedHost(old.Url(""));
  const TCheckReport report = CheckAt("tv", kStart);
  EXPECT_EQ(report.Result, TCheckResult::Changed) << report.Error;
  EXPECT_EQ(report.MovedTo, DealRequestUrl(service.Host(), "tv"));
  EXPECT_EQ(service.Requests, 1);
  ASSERT_TRUE(history.Offer("tv", "/offer/1").has_value());
}

// The user's request cancels a check in flight; the check is due again soon, as no failure.
TEST_F(WatcherTest, ACancelledCheckIsPostponedAndACheckInsideACheckStartsNothing) {
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  watcher.Schedule().SetWatches({"tv", "camera"}, kStart);
  std::optional<TCheckReport> nested;
  onIdle = [&] {
    nested = watcher.CheckDue(kStart);
    client.Cancel();
  };
  // The idle callback runs only while an answer is awaited; a held-back answer makes it run.
  service.Ttl = "";
  testing::TLoopbackServer slow;
  std::atomic<bool> release = false;
  slow.Get("/export_feeds.php", [&](const httplib::Request&, httplib::Response& res) {
    slow.WaitUntil([&] { return release.load(); }, 5s);
    res.set_content("<rss/>", "application/rss+xml");
  });
  slow.Start();
  watcher.SetFeedHost(slow.Url(""));
  const TCheckReport report = *watcher.CheckDue(kStart);
  release = true;
  EXPECT_EQ(report.Result, TCheckResult::Postponed);
  EXPECT_EQ(nested, std::nullopt);
  EXPECT_EQ(watcher.Schedule().Failures("tv"), 0);
  EXPECT_EQ(watcher.Schedule().Due(kStart + 4s), "camera");
  onIdle = nullptr;
  watcher.SetFeedHost(service.Host());
  watcher.Schedule().Postpone("camera", kStart + 1h);
  EXPECT_EQ(watcher.CheckDue(kStart + TWatcher::kPostponement)->Result, TCheckResult::Changed);
}

TEST_F(WatcherTest, TheFeedsTtlAndTheTargetPriceCount) {
  service.Ttl = "<ttl>90</ttl>";
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  watcher.Schedule().SetWatches({"tv"}, kStart);
  watcher.CheckDue(kStart);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 90min);

  history.SetTarget("tv", ParsePrice("$900.00"));
  service.SetOffers("tv",
                    {{"Sonex TV", "$949.00", "/offer/1"}, {"Lumera TV", "$899.00", "/offer/2"}});
  const TCheckReport report = *watcher.CheckDue(kStart + 90min);
  EXPECT_EQ(report.Notification,
            (TNotification{"tv", "New offer for \"tv\"", "Lumera TV: $899.00"}));
}

}  // namespace
}  // namespace kestrel
