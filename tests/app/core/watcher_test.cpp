// Background checks against a real loopback service whose offers change between checks: the
// first check records, later ones notify once per watch, unchanged feeds cost a 304, failures
// back off, a check the service never answers holds up no other and ends at its deadline or
// when cancelled, and the feed's ttl and the target price count.
#include "app/core/watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "app/core/deal_source.h"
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
      // A keyword the service never answers (until the test ends).
      if (req.get_param_value("form_keyword") == "hang") {
        FServer.WaitUntil([] { return false; }, 60s);
        return;
      }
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
  // The watch the schedule has due, checked to its end.
  std::optional<TCheckReport> CheckDue(TTime now) {
    const std::optional<std::string> due = watcher.Schedule().Due(now);
    if (!due) return std::nullopt;
    return watcher.Check(*due, now);
  }
  // Reports of started checks until count have finished (each check ends within seconds here).
  std::vector<TCheckReport> FinishUntil(std::size_t count) {
    std::vector<TCheckReport> reports;
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (reports.size() < count && std::chrono::steady_clock::now() < giveUp) {
      for (TCheckReport& report : watcher.Finish()) reports.push_back(std::move(report));
      std::this_thread::sleep_for(5ms);
    }
    return reports;
  }

  TChangingService service;
  testing::TTempDir dir;
  TPriceHistory history{dir.File("history.sqlite")};
  std::int64_t wall = 1'800'000'000;
  TWatcher watcher{service.Host(), history, [this] { return wall; }};
};

TEST_F(WatcherTest, FirstCheckRecordsLaterOnesNotifyOnceAndUnchangedFeedsCostA304) {
  service.SetOffers("tv",
                    {{"Sonex TV", "$999.00", "/offer/1"}, {"Lumera TV", "$499.00", "/offer/2"}});
  watcher.Schedule().SetWatches({"tv"}, kStart);

  TCheckReport report = *CheckDue(kStart);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(report.Notification, std::nullopt);  // a first check has nothing to compare with
  EXPECT_EQ(watcher.LastSuccess(), wall);
  EXPECT_EQ(CheckDue(kStart + 59min), std::nullopt);

  wall += 3600;
  report = *CheckDue(kStart + 60min);
  EXPECT_EQ(report.Result, TCheckResult::NotModified);
  EXPECT_EQ(report.Notification, std::nullopt);
  EXPECT_EQ(service.NotModified, 1);

  service.SetOffers("tv", {{"Sonex TV", "$899.00", "/offer/1"},
                           {"Lumera TV", "$499.00", "/offer/2"},
                           {"Nikara TV", "$1,299.00", "/offer/3"}});
  wall += 3600;
  report = *CheckDue(kStart + 120min);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(report.Notification,
            (TNotification{"tv", "2 deals for \"tv\"",
                           "Sonex TV: $999.00 \u2192 $899.00\nNikara TV: $1,299.00 (new)"}));
  EXPECT_EQ(service.Requests, 3);
  // Kept by service and watch, with the links resolved as the deal list shows them.
  const TWatchKey tv{service.Host(), "tv"};
  EXPECT_EQ(history.Offer(tv, service.Host() + "/offer/1")->Points.size(), 2u);
  EXPECT_EQ(history.Offer(tv, service.Host() + "/offer/2")->LastSeen, wall);
  EXPECT_EQ(history.Offer(tv, "/offer/1"), std::nullopt);
  EXPECT_FALSE(history.Watch({"http://127.0.0.1:1", "tv"}).Checked);
}

TEST_F(WatcherTest, FailedChecksBackOffAndNeverNotify) {
  watcher.Schedule().SetWatches({"tv"}, kStart);
  service.Status = 500;
  TCheckReport report = *CheckDue(kStart);
  EXPECT_EQ(report.Result, TCheckResult::Failed);
  // The same message as the deal list's.
  EXPECT_EQ(report.Error, "The price-comparison service at " + service.Host() +
                              " answered: 500 Internal Server Error");
  EXPECT_EQ(watcher.LastSuccess(), std::nullopt);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 1min);
  report = *CheckDue(kStart + 1min);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 3min);

  service.Status = 200;
  report = *CheckDue(kStart + 3min);
  EXPECT_EQ(report.Result, TCheckResult::Changed);
  EXPECT_EQ(watcher.Schedule().Failures("tv"), 0);

  const int refused = testing::UnusedLoopbackPort();
  watcher.SetFeedHost("http://127.0.0.1:" + std::to_string(refused));
  report = watcher.Check("tv", kStart + 63min);
  EXPECT_EQ(report.Result, TCheckResult::Failed);
  EXPECT_EQ(report.Error, std::string(kConnectionError) + "\n\nCannot connect to 127.0.0.1 port " +
                              std::to_string(refused) + ": Connection refused");
}

// A feed host that moved for good (301): the check follows it and reports the new address.
TEST_F(WatcherTest, AServiceThatMovedForGoodIsFollowedAndReported) {
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  testing::TLoopbackServer old;
  old.Get("/export_feeds.php", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", DealRequestUrl(service.Host(), "tv"));
  });
  old.Start();
  TWatcher moved{old.Url(""), history, [this] { return wall; }};
  moved.Schedule().SetWatches({"tv"}, kStart);
  const TCheckReport report = moved.Check("tv", kStart);
  EXPECT_EQ(report.Result, TCheckResult::Changed) << report.Error;
  EXPECT_EQ(report.MovedTo, DealRequestUrl(service.Host(), "tv"));
  EXPECT_EQ(service.Requests, 1);
}

// A service that never answers one watch: the other watches' checks run beside it and end;
// at its deadline the hung check is cancelled, fails with its reason and backs off.
TEST_F(WatcherTest, AHungCheckHoldsUpNoOtherAndFailsAtItsDeadline) {
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  service.SetOffers("camera", {{"Nikara Camera", "$859.00", "/offer/2"}});
  std::atomic<int> ended = 0;
  watcher.SetOnFinished([&ended] { ++ended; });
  watcher.Schedule().SetWatches({"hang", "tv", "camera"}, kStart);
  EXPECT_EQ(watcher.StartDue(kStart), 3);
  EXPECT_EQ(watcher.StartDue(kStart), 0);  // none due while its check runs
  std::vector<TCheckReport> reports = FinishUntil(2);
  ASSERT_EQ(reports.size(), 2u);
  std::set<std::string> done;
  for (const TCheckReport& report : reports) {
    done.insert(report.Watch);
    EXPECT_EQ(report.Result, TCheckResult::Changed) << report.Watch << ": " << report.Error;
  }
  EXPECT_EQ(done, (std::set<std::string>{"tv", "camera"}));
  EXPECT_EQ(watcher.Running(), 1);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(watcher.NextDeadline(), kStart + TWatcher::kDefaultDeadline);

  watcher.CancelOverdue(kStart + 59s);
  EXPECT_TRUE(watcher.Finish().empty());
  watcher.CancelOverdue(kStart + 60s);
  reports = FinishUntil(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Watch, "hang");
  EXPECT_EQ(reports[0].Result, TCheckResult::Failed);
  EXPECT_EQ(reports[0].Error, "The price-comparison service at " + service.Host() +
                                  " did not answer within 60 seconds.");
  EXPECT_EQ(watcher.Schedule().Failures("hang"), 1);
  EXPECT_EQ(watcher.Running(), 0);
  EXPECT_EQ(watcher.NextDeadline(), std::nullopt);
}

// Quitting cancels a check the service never answers: it ends at once, postponed, not failed.
TEST_F(WatcherTest, CancelAllEndsAHungCheckWithoutCountingAFailure) {
  watcher.Schedule().SetWatches({"hang"}, kStart);
  EXPECT_EQ(watcher.StartDue(kStart), 1);
  watcher.CancelAll();
  const std::vector<TCheckReport> reports = watcher.Finish();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Result, TCheckResult::Postponed);
  EXPECT_EQ(reports[0].Error, "Operation aborted.");
  EXPECT_EQ(watcher.Schedule().Failures("hang"), 0);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + TWatcher::kPostponement);
}

TEST_F(WatcherTest, TheFeedsTtlAndTheTargetPriceCount) {
  service.Ttl = "<ttl>90</ttl>";
  service.SetOffers("tv", {{"Sonex TV", "$999.00", "/offer/1"}});
  watcher.Schedule().SetWatches({"tv"}, kStart);
  CheckDue(kStart);
  EXPECT_EQ(watcher.Schedule().NextDue(), kStart + 90min);

  history.SetTarget({service.Host(), "tv"}, ParsePrice("$900.00"));
  service.SetOffers("tv",
                    {{"Sonex TV", "$949.00", "/offer/1"}, {"Lumera TV", "$899.00", "/offer/2"}});
  const TCheckReport report = *CheckDue(kStart + 90min);
  EXPECT_EQ(report.Notification,
            (TNotification{"tv", "New offer for \"tv\"", "Lumera TV: $899.00"}));
}

}  // namespace
}  // namespace kestrel
