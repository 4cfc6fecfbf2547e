// kestrel-watch-loop: background checks of 100 watches against the stand-in service served
// in-process, driven from a Qt event loop the way the tray program drives them (checks start
// when due, run on their own threads, and each end comes back to the loop, which records it).
// It counts the requests each round costs and how they were answered, the notifications the
// round shows (its news summed up as the program does), and times the longest the event loop
// went without running a 10 ms timer, the stall a user would feel in the window.
// Three rounds: the first checks (full answers), the same feeds again (304s), and after the
// service moved its prices (full answers and notifications).
// Usage: kestrel-watch-loop [CATALOGUE]
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/core/watcher.h"
#include "feed/http/curl_http_client.h"
#include "service/server.h"

namespace {

using namespace std::chrono_literals;
using kestrel::TCheckSchedule;

constexpr std::size_t kWatches = 100;
constexpr int kTickMs = 10;

// One watch per product, named by the first two words of its name, until there are enough.
std::vector<std::string> Watches(const kestrel::service::TCatalogue& catalogue) {
  std::vector<std::string> watches;
  std::set<std::string> seen;
  for (const auto& product : catalogue.Products()) {
    std::istringstream words(product.Name);
    std::string first, second;
    words >> first >> second;
    const std::string watch = first + " " + second;
    if (seen.insert(watch).second) watches.push_back(watch);
    if (watches.size() == kWatches) break;
  }
  return watches;
}

struct TRound {
  std::string Name;
  int Requests = 0;
  std::map<std::string, int> Statuses;  // "200", "304", ...
  int WatchesWithNews = 0;
  int Notifications = 0;  // as shown: separate ones, or one summary
  qint64 Milliseconds = 0;
  qint64 LongestGapMs = 0;  // between two runs of the 10 ms timer
  int GapsOver250Ms = 0;
};

// The service's request log, by status.
class TLog {
 public:
  void Add(const std::string& line) {
    std::lock_guard lock(FMutex);
    if (line.starts_with("GET /export_feeds.php ")) ++FStatuses[line.substr(22)];
  }
  std::map<std::string, int> Take() {
    std::lock_guard lock(FMutex);
    return std::exchange(FStatuses, {});
  }

 private:
  std::mutex FMutex;
  std::map<std::string, int> FStatuses;
};

// Starts every due check and records each as it ends, until none runs and none is due;
// meanwhile a 10 ms timer measures how late the loop comes back to it.
TRound RunRound(const std::string& name, kestrel::TWatcher& watcher, TLog& log) {
  TRound round;
  round.Name = name;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = clock.elapsed();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    round.LongestGapMs = std::max(round.LongestGapMs, now - lastTick);
    round.GapsOver250Ms += now - lastTick > 250;
    lastTick = now;
  });
  tick.start(kTickMs);
  std::vector<kestrel::TNotification> news;
  QObject context;
  const auto collect = [&] {
    for (const kestrel::TCheckReport& report : watcher.Finish()) {
      if (report.Notification) news.push_back(*report.Notification);
      if (report.Result == kestrel::TCheckResult::Failed)
        std::cerr << "check of " << report.Watch << " failed: " << report.Error << "\n";
    }
    watcher.StartDue(TCheckSchedule::TClock::now());
    if (watcher.Running() == 0) QCoreApplication::exit();
  };
  watcher.SetOnFinished(
      [&] { QMetaObject::invokeMethod(&context, collect, Qt::QueuedConnection); });
  watcher.StartDue(TCheckSchedule::TClock::now());
  if (watcher.Running() > 0) QCoreApplication::exec();
  round.Milliseconds = clock.elapsed();
  round.WatchesWithNews = int(news.size());
  round.Notifications = kestrel::SummariseRound(news) ? 1 : 0;
  round.Statuses = log.Take();
  for (const auto& [status, count] : round.Statuses) round.Requests += count;
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::string cataloguePath = argc > 1 ? argv[1] : KESTREL_CATALOGUE;
  auto catalogue = kestrel::service::TCatalogue::Load(cataloguePath);
  const std::vector<std::string> watches = Watches(catalogue);

  TLog log;
  kestrel::service::TDealService service(std::move(catalogue),
                                         [&log](const std::string& line) { log.Add(line); });
  service.Bind("127.0.0.1", 0);
  std::thread serving([&service] { service.Listen(); });
  while (!service.Running()) std::this_thread::sleep_for(1ms);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrel-watch-loop-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  int status = 0;
  {
    kestrel::TPriceHistory history(folder / "history.sqlite", service.BaseUrl());
    kestrel::TWatcher watcher(service.BaseUrl(), history);
    watcher.Schedule().SetWatches(watches, TCheckSchedule::TClock::now());

    std::vector<TRound> rounds;
    rounds.push_back(RunRound("first checks", watcher, log));
    watcher.Schedule().CheckAllNow(TCheckSchedule::TClock::now());
    rounds.push_back(RunRound("nothing changed", watcher, log));
    service.Clock().Advance();
    watcher.Schedule().CheckAllNow(TCheckSchedule::TClock::now());
    rounds.push_back(RunRound("prices moved", watcher, log));

    std::cout << watches.size() << " watches, at most " << kestrel::TWatcher::kMostChecks
              << " requests at a time\n"
              << "| round | requests | 200 | 304 | other | watches with news | notifications | "
                 "ms | longest event-loop gap ms | gaps over 250 ms "
                 "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const TRound& round : rounds) {
      const int ok = round.Statuses.contains("200") ? round.Statuses.at("200") : 0;
      const int notModified = round.Statuses.contains("304") ? round.Statuses.at("304") : 0;
      std::cout << "| " << round.Name << " | " << round.Requests << " | " << ok << " | "
                << notModified << " | " << round.Requests - ok - notModified << " | "
                << round.WatchesWithNews << " | " << round.Notifications << " | "
                << round.Milliseconds << " | " << round.LongestGapMs << " | " << round.GapsOver250Ms
                << " |\n";
      if (round.Requests > int(watches.size()) || round.GapsOver250Ms > 0 ||
          round.Notifications > 1)
        status = 1;
    }
  }
  std::filesystem::remove_all(folder);
  service.Stop();
  serving.join();
  return status;
}
