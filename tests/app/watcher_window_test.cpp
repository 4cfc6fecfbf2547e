// Background checks in the window on the offscreen platform, against the stand-in service
// served in-process: a price that falls gives one notification whose click shows the watch,
// unchanged feeds cost 304s, the deal list opens the price chart and sets the target price,
// the interval box keeps its setting, and an unusable history is reported once.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app_info.h"
#include "app/core/ini_file.h"
#include "app/main_window.h"
#include "app/price_chart_dialog.h"
#include "app/watcher_controller.h"
#include "service/deal_feed.h"
#include "service/server.h"
#include "tests/app/window_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kestrel {

// Readable failure output.
inline void PrintTo(const TNotification& n, std::ostream* out) {
  *out << "{" << n.Watch << " | " << n.Title << " | " << n.Body << "}";
}

namespace {

using namespace std::chrono_literals;

class TRecordingNotifier final : public TNotifier {
 public:
  std::vector<TNotification> Shown;
  std::vector<std::function<void()>> Clicks;  // one per notification shown
  void Notify(const TNotification& notification, std::function<void()> onClick) override {
    Shown.push_back(notification);
    Clicks.push_back(std::move(onClick));
  }
};

const char* const kCatalogue =
    "1\tCameras\tNikara Camera\t859.00\t14\n"
    "2\tCameras\tCanova Camera\t379.99\t22\n"
    "3\tPhones\tGalaxa Phone\t859.99\t34\n";

service::TCatalogue Catalogue() {
  std::istringstream in(kCatalogue);
  return service::TCatalogue::Parse(in, "test.tsv");
}

// The first seed whose period 1 lowers both cameras, so the test knows what falls.
std::uint64_t SeedWhereBothCamerasFall() {
  const service::TCatalogue catalogue = Catalogue();
  for (std::uint64_t seed = 1;; ++seed) {
    if (std::all_of(catalogue.Products().begin(), catalogue.Products().begin() + 2,
                    [seed](const service::TProduct& p) {
                      return service::PriceAt(p, seed, 1) < p.PriceCents;
                    }))
      return seed;
  }
}

std::string Dollars(long long cents) { return service::FormatPrice(cents); }

class WatcherWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seed = SeedWhereBothCamerasFall();
    Service = std::make_unique<service::TDealService>(
        Catalogue(),
        [this](const std::string& line) {
          std::lock_guard lock(Mutex);
          Log.push_back(line);
        },
        service::TPriceOptions{.Seed = Seed});
    Service->Bind("127.0.0.1", 0);
    Thread = std::thread([this] { Service->Listen(); });
    while (!Service->Running()) std::this_thread::sleep_for(1ms);
  }
  void TearDown() override {
    Watching.reset();
    Form.reset();
    Service->Stop();
    Thread.join();
  }
  TWatcherController& Start(const std::string& watches) {
    Dir.Write("watch.dat", watches);
    Form = std::make_unique<TfrmMain>(TMainWindowContext{
        Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html"), [] {}, Service->BaseUrl()});
    Watching = std::make_unique<TWatcherController>(
        TWatchingContext{.Window = *Form,
                         .Notifier = Notifier,
                         .SettingsFile = Dir.File("proxy.ini"),
                         .HistoryFile = Dir.File("history.sqlite"),
                         .Interval = 1s},
        Dialogs, Tray);
    Form->FormCreate();
    Watching->Start();
    return *Watching;
  }
  int Logged(const std::string& line) {
    std::lock_guard lock(Mutex);
    return int(std::count(Log.begin(), Log.end(), line));
  }
  // Waits for the first background check and one 304 after it: the baseline is recorded.
  void WaitForBaseline() {
    ASSERT_TRUE(testing::WaitFor([&] { return Logged("GET /export_feeds.php 304") >= 1; }, 15000));
  }

  std::uint64_t Seed = 0;
  testing::TTempDir Dir;
  testing::TFakeDialogs Dialogs;
  testing::TFakeShell Shell;
  testing::TFakeTray Tray;
  TRecordingNotifier Notifier;
  std::mutex Mutex;
  std::vector<std::string> Log;
  std::unique_ptr<service::TDealService> Service;
  std::thread Thread;
  std::unique_ptr<TfrmMain> Form;
  std::unique_ptr<TWatcherController> Watching;
};

TEST_F(WatcherWindowTest, AFallingPriceNotifiesOnceAndTheClickShowsTheWatch) {
  Start("phone\r\ncamera\r\n");
  WaitForBaseline();
  EXPECT_TRUE(Notifier.Shown.empty());
  EXPECT_TRUE(Tray.Hint.startsWith("Kestrel 0.10\nLast check succeeded at "))
      << Tray.Hint.toStdString();

  // The camera's offers are shown: the check's news replaces them without a Refresh.
  Form->Watches().Pick(1);
  ASSERT_TRUE(testing::WaitFor(
      [&] { return testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItemCount() == 2; },
      5000));
  Service->Clock().Advance();
  const service::TCatalogue catalogue = Catalogue();
  const std::vector<service::TProduct>& products = catalogue.Products();
  // The phone's price may move either way: only a fall below every earlier price notifies,
  // and the round's news comes in one notification.
  const long long phone = service::PriceAt(products[2], Seed, 1);
  const bool phoneFell = phone < products[2].PriceCents;
  QTreeWidget* deals = testing::Part<QTreeWidget>(*Form, "lvDeals");
  const QString fallen = QString::fromStdString(Dollars(service::PriceAt(products[0], Seed, 1)));
  const auto shownPrices = [deals] {
    QStringList prices;
    for (int i = 0; i < deals->topLevelItemCount(); ++i) prices << deals->topLevelItem(i)->text(1);
    return prices.join("|");
  };
  ASSERT_TRUE(testing::WaitFor([&] { return shownPrices().contains(fallen); }, 15000));
  const TNotification cameras{
      "camera", "2 deals for \"camera\"",
      "Nikara Camera: $859.00 \u2192 " + Dollars(service::PriceAt(products[0], Seed, 1)) +
          "\nCanova Camera: $379.99 \u2192 " + Dollars(service::PriceAt(products[1], Seed, 1))};
  // The camera's news alone, or with the phone's in the round's one notification (a loaded
  // machine may check the phone a round apart).
  ASSERT_TRUE(testing::WaitFor([&] { return !Notifier.Shown.empty(); }, 15000));
  const std::size_t expected = Notifier.Shown.size();
  EXPECT_LE(expected, phoneFell ? 2u : 1u);
  const auto camera =
      std::find_if(Notifier.Shown.begin(), Notifier.Shown.end(),
                   [&](const auto& n) { return n == cameras || n.Title == "News for 2 watches"; });
  ASSERT_NE(camera, Notifier.Shown.end());
  Form->Watches().Pick(0);
  ASSERT_TRUE(testing::WaitFor(
      [&] { return testing::Part<QComboBox>(*Form, "cbFeeds")->currentIndex() == 0; }, 5000));
  const int before = Logged("GET /export_feeds.php 304");
  ASSERT_TRUE(
      testing::WaitFor([&] { return Logged("GET /export_feeds.php 304") >= before + 2; }, 15000));
  EXPECT_EQ(Notifier.Shown.size(), expected);  // unchanged feeds: no more

  Form->hide();
  EXPECT_EQ(Form->Watches().ItemIndex(), 0);
  Notifier.Clicks[std::size_t(camera - Notifier.Shown.begin())]();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(Form->Watches().ItemIndex(), 1) << "the camera has news (and is first with it)";
  EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")->currentText(), "camera");
  ASSERT_TRUE(testing::WaitFor(
      [&] { return testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItemCount() == 2; },
      5000));
}

TEST_F(WatcherWindowTest, TheDealListOpensThePriceChartAndSetsTheTargetPrice) {
  TWatcherController& watching = Start("camera\r\n");
  WaitForBaseline();
  Service->Clock().Advance();
  ASSERT_TRUE(testing::WaitFor([&] { return Notifier.Shown.size() == std::size_t(1); }, 15000));

  Dialogs.Answer = "$100";
  watching.TargetPrice1->trigger();
  EXPECT_EQ(Dialogs.Defaults, std::vector<std::string>{""});
  EXPECT_EQ(watching.History().Watch({Service->BaseUrl(), "camera"}).Target, ParsePrice("$100"));
  Dialogs.Answer = "cheap";
  watching.TargetPrice1->trigger();
  EXPECT_EQ(Dialogs.Refusals,
            std::vector<std::string>{"'cheap' is not a price, such as 500 or 500 USD"});
  EXPECT_EQ(Dialogs.Defaults.back(), "$100");
  EXPECT_EQ(watching.History().Watch({Service->BaseUrl(), "camera"}).Target, ParsePrice("$100"))
      << "refused: unchanged";
  // A bare amount takes the currency of the offers shown.
  Dialogs.Answer = " 1000 ";
  watching.TargetPrice1->trigger();
  EXPECT_EQ(watching.History().Watch({Service->BaseUrl(), "camera"}).Target,
            ParsePrice("1000 USD"));
  Dialogs.Answer = "$100";
  watching.TargetPrice1->trigger();

  Form->ShowWatch(0);  // rows as of now, in feed order: Nikara first
  testing::Part<QTreeWidget>(*Form, "lvDeals")
      ->setCurrentItem(testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItem(0));
  watching.PriceHistory1->trigger();
  auto* chart = Form->findChild<TPriceChartDialog*>("frmPriceChart");
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->windowTitle(), "Price History \u2014 Nikara Camera");
  const QList<QAbstractSeries*> series = chart->ChartView->chart()->series();
  ASSERT_EQ(series.size(), 2);
  const QList<QPointF> prices = static_cast<QLineSeries*>(series[0])->points();
  ASSERT_GE(prices.size(), 3);
  EXPECT_DOUBLE_EQ(prices.front().y(), 859.0);
  EXPECT_DOUBLE_EQ(prices.back().y(),
                   double(service::PriceAt(Catalogue().Products()[0], Seed, 1)) / 100);
  EXPECT_EQ(series[1]->name(), "Target price $100");
  EXPECT_DOUBLE_EQ(static_cast<QLineSeries*>(series[1])->points().front().y(), 100.0);
  chart->close();
}

// The drop-down shortens a long watch; its tooltip holds all of it, also once the watches
// changed with background watching on (which marks the watches with news).
TEST_F(WatcherWindowTest, TheDropDownsTooltipsKeepTheWholeWatches) {
  const std::string longWatch = "camera " + std::string(193, 'w');
  Start(longWatch + "\r\nphone\r\n");
  Form->Watches().Pick(1);
  ASSERT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")->count(), 2);
  EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")
                ->itemData(0, Qt::ToolTipRole)
                .toString()
                .toStdString(),
            longWatch);
  EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")
                ->itemData(1, Qt::ToolTipRole)
                .toString()
                .toStdString(),
            "phone");
}

// The settings file cannot be written (a folder in its place stands in for a full or
// read-only disk): the interval shown is the one used, and the box says it is not kept.
TEST_F(WatcherWindowTest, AnIntervalThatCannotBeKeptIsStillUsedAndSaysSo) {
  TWatcherController& watching = Start("camera\r\n");
  std::filesystem::remove(Dir.File("proxy.ini"));
  std::filesystem::create_directory(Dir.File("proxy.ini"));
  watching.edInterval->setValue(15);
  EXPECT_EQ(watching.Watcher().Schedule().Interval(), 15min);
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{"Checks run every 15 minutes until Kestrel ends; the interval "
                                     "could not be kept: Unable to read " +
                                     Dir.File("proxy.ini").string()});
}

TEST_F(WatcherWindowTest, TheIntervalBoxKeepsItsSettingAndABadHistoryIsReportedOnce) {
  Dir.Write("history.sqlite", "no database\n");
  TWatcherController& watching = Start("camera\r\n");
  WaitForBaseline();
  // Started with an interval option: the box shows it rather than the setting it overrides.
  EXPECT_EQ(watching.edInterval->text(), "1 s");
  EXPECT_FALSE(watching.edInterval->isEnabled());
  watching.edInterval->setValue(15);
  EXPECT_EQ(watching.Watcher().Schedule().Interval(), 15min);
  EXPECT_EQ(TIniFile(Dir.File("proxy.ini")).ReadString("Watching", "Interval", ""), "15");
  // The window is hidden in the tray: a notification says it, no box pops up by itself.
  const auto problems = [this] {
    return std::count_if(Notifier.Shown.begin(), Notifier.Shown.end(), [](const TNotification& n) {
      return n.Title == "Kestrel: price history";
    });
  };
  ASSERT_TRUE(testing::WaitFor([&] { return problems() == 1; }, 5000));
  const auto shown = std::find_if(Notifier.Shown.begin(), Notifier.Shown.end(),
                                  [](const TNotification& n) { return n.Watch.empty(); });
  EXPECT_TRUE(shown->Body.starts_with("The price history \"" + Dir.File("history.sqlite").string() +
                                      "\" is damaged (file is not a database)"))
      << shown->Body;
  const int checks = Logged("GET /export_feeds.php 304");
  watching.Watcher().Schedule().CheckAllNow(TCheckSchedule::TClock::now());
  watching.RunDue();
  ASSERT_TRUE(
      testing::WaitFor([&] { return Logged("GET /export_feeds.php 304") > checks; }, 15000));
  ASSERT_TRUE(testing::WaitFor([&] { return watching.Watcher().Running() == 0; }, 5000));
  EXPECT_EQ(problems(), 1) << "said once";
  EXPECT_TRUE(Dialogs.Errors.empty());
}

// A small service of one offer per keyword, "/offer/<keyword>" (relative) at $100.00 until
// Fall(), then $50.00; the keyword "hang" is never answered.
class TSmallService {
 public:
  TSmallService() {
    Server.Get("/export_feeds.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string keyword = req.get_param_value("form_keyword");
      if (keyword == "hang") {
        ++Hung;
        Server.WaitUntil([] { return false; }, 60s);
        return;
      }
      bool broken = Broken;
      {
        // Requests come on the server's threads: the map grows under the lock it is read with.
        std::lock_guard lock(Mutex);
        ++Answered[keyword];
        broken = broken || keyword == BrokenWatch;
      }
      if (broken) {
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
      }
      const bool fallen = Fallen;
      const std::string etag = fallen ? "\"2\"" : "\"1\"";
      res.set_header("ETag", etag);
      if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
      }
      res.set_content(
          "<rss version=\"2.0\"><channel><title>t</title><link>http://x/</link>"
          "<description>d</description><item><title>Offer " +
              keyword + "</title><link>/offer/" + keyword + "</link><description>Prices from: " +
              (keyword == "call" ? "call us"
               : fallen          ? "$50.00"
                                 : "$100.00") +
              " at 3 stores</description></item></channel></rss>",
          "application/rss+xml");
    });
    Server.Start();
  }
  int AnsweredFor(const std::string& keyword) {
    std::lock_guard lock(Mutex);
    return Answered[keyword];
  }

  testing::TLoopbackServer Server;
  std::atomic<bool> Fallen = false;
  std::atomic<bool> Broken = false;  // every answer a 500
  std::string BrokenWatch;           // this watch's answers 500s (under Mutex)
  std::atomic<int> Hung = 0;
  std::mutex Mutex;
  std::map<std::string, int> Answered;
};

class SmallServiceWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Watching.reset();
    Form.reset();
  }
  TWatcherController& Start(const std::string& watches,
                            const std::function<void()>& duringCreate = {}) {
    Dir.Write("watch.dat", watches);
    Form = std::make_unique<TfrmMain>(TMainWindowContext{
        Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html"), [] {}, Service.Server.Url("")});
    if (duringCreate) QTimer::singleShot(300, Form.get(), duringCreate);
    Form->Requests().SetDeadline(1s);
    Watching = std::make_unique<TWatcherController>(
        TWatchingContext{.Window = *Form,
                         .Notifier = Notifier,
                         .SettingsFile = Dir.File("proxy.ini"),
                         .HistoryFile = Dir.File("history.sqlite"),
                         .Interval = 1s},
        Dialogs, Tray);
    Form->FormCreate();
    Watching->Start();
    return *Watching;
  }

  TSmallService Service;
  testing::TTempDir Dir;
  testing::TFakeDialogs Dialogs;
  testing::TFakeShell Shell;
  testing::TFakeTray Tray;
  TRecordingNotifier Notifier;
  std::unique_ptr<TfrmMain> Form;
  std::unique_ptr<TWatcherController> Watching;
};

// The first watch's service never answers: the deal list leaves "Loading…" at its deadline
// and says why, the buttons work again, and the other watch's checks go on meanwhile.
TEST_F(SmallServiceWindowTest, AServiceThatNeverAnswersHoldsUpNeitherTheWindowNorOtherChecks) {
  // While the first watch's request waits, the window is kept up to date.
  std::string loading, status;
  bool refresh = false, remove = false;
  TWatcherController& watching = Start("hang\r\ntv\r\n", [&] {
    loading = testing::Part<QLabel>(*Form, "lblLoadState")->text().toStdString();
    status = testing::Part<QStatusBar>(*Form, "StatusBar1")->currentMessage().toStdString();
    refresh = testing::Part<QAction>(*Form, "btnRefreshFeed")->isEnabled();
    remove = testing::Part<QAction>(*Form, "btnRemoveFeed")->isEnabled();
  });
  EXPECT_EQ(loading, "Loading\u2026");
  EXPECT_EQ(status, kIdleStatusText);  // the tray is there: closing only hides
  EXPECT_TRUE(refresh);
  EXPECT_TRUE(remove);
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{"The price-comparison service at " + Service.Server.Url("") +
                                     " did not answer within 1 second."});
  EXPECT_NE(testing::Part<QLabel>(*Form, "lblLoadState")->text(),
            QString::fromUtf8("Loading\u2026"));
  ASSERT_TRUE(
      testing::WaitFor([&] { return Service.AnsweredFor("tv") >= 3; }, 15000));  // every second
  EXPECT_GE(Service.Hung, 2);  // the deal list's and the background check's
  // The hung check, still within its deadline (a check of tv may be under way beside it).
  ASSERT_TRUE(testing::WaitFor([&] { return watching.Watcher().Running() == 1; }, 5000));
  Form->ApplicationEvents1Idle();
  EXPECT_TRUE(testing::Part<QAction>(*Form, "btnRefreshFeed")->isEnabled());
  EXPECT_TRUE(testing::Part<QAction>(*Form, "btnRemoveFeed")->isEnabled());
}

// The service breaks while the window is hidden in the tray: no box, one notification that
// says what failed, and the tray tooltip says it too until a check succeeds again.
// An offer whose price texts hold no amount has nothing to draw: a box says so and names the
// text, in place of an empty chart.
TEST_F(SmallServiceWindowTest, APriceHistoryWithoutAnAmountSaysSoInPlaceOfAnEmptyChart) {
  TWatcherController& watching = Start("call\r\n");
  ASSERT_TRUE(testing::WaitFor([&] { return Service.AnsweredFor("call") >= 2; }, 15000));
  ASSERT_TRUE(testing::WaitFor([&] { return watching.Watcher().Running() == 0; }, 5000));
  auto* deals = testing::Part<QTreeWidget>(*Form, "lvDeals");
  ASSERT_EQ(deals->topLevelItemCount(), 1);
  deals->setCurrentItem(deals->topLevelItem(0));
  watching.PriceHistory1->trigger();
  EXPECT_EQ(Form->findChild<TPriceChartDialog*>("frmPriceChart"), nullptr);
  EXPECT_EQ(Dialogs.Informations,
            std::vector<std::string>{"No price of this offer could be read to draw: it was seen "
                                     "as \"call us at 3 stores\"."});
}

// The tray's tooltip speaks of the watches there are: a failed watch, once removed, is not
// said to fail any more (it can never succeed again to clear it).
TEST_F(SmallServiceWindowTest, ARemovedWatchLeavesTheTooltipsFailure) {
  {
    std::lock_guard lock(Service.Mutex);
    Service.BrokenWatch = "tv";
  }
  Start("tv\r\nradio\r\n");
  ASSERT_TRUE(testing::WaitFor([&] { return Tray.Hint.contains("Checking \"tv\" failed"); }, 15000))
      << Tray.Hint.toStdString();
  Form->Watches().RemoveCurrent();  // tv, the first
  ASSERT_EQ(Form->Watches().Watches(), std::vector<std::string>{"radio"});
  EXPECT_FALSE(Tray.Hint.contains("failed")) << Tray.Hint.toStdString();
}

TEST_F(SmallServiceWindowTest, AServiceThatBreaksIsToldOnceWithoutABox) {
  Start("tv\r\n");
  ASSERT_TRUE(testing::WaitFor([&] { return Service.AnsweredFor("tv") >= 2; }, 15000));
  ASSERT_FALSE(Form->isVisible());
  Service.Broken = true;
  const std::string failure = "The price-comparison service at " + Service.Server.Url("") +
                              " answered: 500 Internal Server Error";
  ASSERT_TRUE(testing::WaitFor([&] { return Notifier.Shown.size() == std::size_t(1); }, 15000));
  EXPECT_EQ(Notifier.Shown[0], (TNotification{"tv", "Checking \"tv\" failed", failure}));
  EXPECT_TRUE(Tray.Hint.endsWith(QString::fromStdString("\nChecking \"tv\" failed: " + failure)))
      << Tray.Hint.toStdString();
  const int answered = Service.AnsweredFor("tv");
  ASSERT_TRUE(testing::WaitFor([&] { return Service.AnsweredFor("tv") >= answered + 2; }, 15000));
  EXPECT_EQ(Notifier.Shown.size(), 1u) << "still broken: told once";
  EXPECT_TRUE(Dialogs.Errors.empty());
  EXPECT_TRUE(Dialogs.Messages.empty());
  Service.Broken = false;
  ASSERT_TRUE(testing::WaitFor([&] { return !Tray.Hint.contains("failed"); }, 15000));
}

// Prices fall for five watches in one round: one summary names them, every one is marked in
// the drop-down, the click shows the first; links relative in the feed chart as shown.
TEST_F(SmallServiceWindowTest, ARoundWithNewsForManyWatchesGivesOneSummary) {
  TWatcherController& watching = Start("a\r\nb\r\nc\r\nd\r\ne\r\n");
  for (const char* watch : {"a", "b", "c", "d", "e"})
    ASSERT_TRUE(testing::WaitFor([&] { return Service.AnsweredFor(watch) >= 2; },
                                 15000));  // baseline, then a 304
  EXPECT_TRUE(Notifier.Shown.empty());
  // The prices fall between two rounds: checked every second, at most four at a time, the
  // watches drift apart, so one of them could see the fall a round later than the others.
  // With no check due or running when they fall, the next round has all five.
  watching.Watcher().Schedule().SetInterval(std::chrono::hours(1));
  ASSERT_TRUE(testing::WaitFor([&] { return watching.Watcher().Running() == 0; }, 15000));
  Service.Fallen = true;
  watching.Watcher().Schedule().CheckAllNow(TCheckSchedule::TClock::now());
  watching.RunDue();
  ASSERT_TRUE(testing::WaitFor([&] { return Notifier.Shown.size() == std::size_t(1); }, 15000));
  EXPECT_EQ(Notifier.Shown[0].Watch, "");
  EXPECT_EQ(Notifier.Shown[0].Title, "News for 5 watches");
  EXPECT_TRUE(Notifier.Shown[0].Body.ends_with("\nand 2 more")) << Notifier.Shown[0].Body;
  std::vector<std::string> news = watching.News();
  std::sort(news.begin(), news.end());
  EXPECT_EQ(news, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // "a" is shown (the first watch), so its news is taken as looked at only once picked again.
  for (int i = 0; i < testing::Part<QComboBox>(*Form, "cbFeeds")->count(); ++i) {
    EXPECT_TRUE(
        testing::Part<QComboBox>(*Form, "cbFeeds")->itemData(i, Qt::FontRole).value<QFont>().bold())
        << i;
    EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")
                  ->itemData(i, Qt::ToolTipRole)
                  .toString()
                  .toStdString(),
              std::string(1, "abcde"[i]) + "\nNew deals since you last looked");
  }

  Form->hide();
  const std::string first = watching.News().front();
  Notifier.Clicks[0]();
  EXPECT_TRUE(Form->isVisible());
  EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")->currentText().toStdString(), first);
  EXPECT_EQ(watching.News().size(), 4u);
  const int shown = testing::Part<QComboBox>(*Form, "cbFeeds")->currentIndex();
  EXPECT_FALSE(testing::Part<QComboBox>(*Form, "cbFeeds")
                   ->itemData(shown, Qt::FontRole)
                   .value<QFont>()
                   .bold());
  EXPECT_EQ(testing::Part<QComboBox>(*Form, "cbFeeds")
                ->itemData(shown, Qt::ToolTipRole)
                .toString()
                .toStdString(),
            first);
  ASSERT_TRUE(testing::WaitFor(
      [&] { return testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItemCount() == 1; },
      5000));

  // The row's link is resolved; the history holds the offer under that same link.
  testing::Part<QTreeWidget>(*Form, "lvDeals")
      ->setCurrentItem(testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItem(0));
  EXPECT_EQ(TfrmMain::RowLink(testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItem(0))
                .toStdString(),
            Service.Server.Url("/offer/" + first));
  watching.PriceHistory1->trigger();
  EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front();
  auto* chart = Form->findChild<TPriceChartDialog*>("frmPriceChart");
  ASSERT_NE(chart, nullptr);
  chart->close();
}

// Without a session bus the notification goes to the tray icon's balloon, and its click too.
TEST(DesktopNotifier, WithoutASessionBusTheTrayBalloonShowsIt) {
  const testing::TScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  testing::TFakeTray tray;
  TDesktopNotifier notifier(tray);
  int clicks = 0;
  notifier.Notify({"tv", "Price drop for \"tv\"", "Sonex TV: $999.00 \u2192 $899.00"},
                  [&clicks] { ++clicks; });
  ASSERT_EQ(tray.Messages.size(), 1u);
  EXPECT_EQ(tray.Messages[0].first, "Price drop for \"tv\"");
  EXPECT_EQ(tray.Messages[0].second, QString::fromUtf8("Sonex TV: $999.00 \u2192 $899.00"));
  tray.MessageClick();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kestrel
