// TWatcherController: timer, interval box, context menu, chart and notifications.
#include "app/watcher_controller.h"

#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "app/app_info.h"
#include "app/core/menu_captions.h"
#include "app/core/watch_settings.h"
#include "app/price_chart_dialog.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {

using namespace std::chrono_literals;

TCheckSchedule::TTime Now() { return TCheckSchedule::TClock::now(); }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

// The initializers read FContext, not context, which has been moved from by then; this relies on
// FContext being declared first. FHistory is declared before FWatcher, which is given a reference
// to it, so the watcher is also destroyed first. The proxy is read from the window each time the
// callback runs, not fixed here.
TWatcherController::TWatcherController(TWatchingContext context, TDialogs& dialogs, TTrayIcon& tray)
    : FContext(std::move(context)),
      FDialogs(dialogs),
      FTray(tray),
      FHistory(FContext.HistoryFile, FContext.Window.FeedHost()),
      FWatcher(FContext.Window.FeedHost(), FHistory, &TWatcher::SystemSeconds,
               [this](simplerss::TCurlHTTPClient& client) {
                 client.SetProxy(FContext.Window.Proxy());
               }) {
  tmCheck = new QTimer(this);
  tmCheck->setSingleShot(true);
  connect(tmCheck, &QTimer::timeout, this, [this] { RunDue(); });
  // From a check's thread: Collect runs on the event loop. Events still queued when the
  // controller goes are dropped with it.
  FWatcher.SetOnFinished([this] {
    QMetaObject::invokeMethod(
        this, [this] { Collect(); }, Qt::QueuedConnection);
  });
}

// The window outlives the controller and its WatchesChanged captures this, so it is cleared before
// anything else goes.
TWatcherController::~TWatcherController() {
  FContext.Window.WatchesChanged = nullptr;
  Stop();
}

// The flag is set first: from then on Arm sets no timer, RunDue starts nothing, and a Collect
// already queued takes the ended checks but reports none of them.
void TWatcherController::Stop() {
  FStopped = true;
  tmCheck->stop();
  FWatcher.CancelAll();
}

// Sets off the cycle that the rest of the class keeps going: Arm sets the one-shot timer, RunDue
// starts what is due, each ended check queues Collect, and both end in Arm again. The interval
// must be set before CreateControls, which reads it back from the schedule to fill the box.
void TWatcherController::Start() {
  TfrmMain& window = FContext.Window;
  TCheckSchedule& schedule = FWatcher.Schedule();
  if (FContext.Interval) {
    schedule.SetInterval(*FContext.Interval);
  } else {
    // If loading throws, SetInterval is not reached and the schedule keeps the interval it had.
    window.RunHandler([&] {
      schedule.SetInterval(std::chrono::minutes(LoadCheckInterval(FContext.SettingsFile)));
    });
  }
  CreateControls();
  ReportProblem();
  window.WatchesChanged = [this] {
    const TWatchList& list = FContext.Window.Watches();
    // The schedule gets the new list before Arm below asks it for the next due time.
    FWatcher.Schedule().SetWatches(list.Watches(), Now());
    // The current watch's news is being looked at; the drop-down may have been filled anew.
    if (list.ItemIndex() >= 0) std::erase(FNews, list.Watches()[std::size_t(list.ItemIndex())]);
    MarkNews();
    // A removed watch never succeeds again to clear its failure from the tooltip.
    if (FFailure && std::find(list.Watches().begin(), list.Watches().end(), FFailure->first) ==
                        list.Watches().end()) {
      // Only a failure whose watch has left the list is dropped; one of a watch still listed stays
      // until a later check of it clears it.
      FFailure.reset();
      if (FContext.Window.HasTray()) FTray.SetHint(TrayHint());
    }
    Arm();
  };
  // The callback above only hears of later changes, so the watches already in the window are
  // handed over here.
  schedule.SetWatches(window.Watches().Watches(), Now());
  if (window.HasTray()) FTray.SetHint(TrayHint());
  Arm();
}

void TWatcherController::CreateControls() {
  TfrmMain& window = FContext.Window;
  edInterval = new QSpinBox(&window);
  edInterval->setObjectName("edInterval");
  edInterval->setRange(1, kLongestIntervalMinutes);
  edInterval->setSuffix(" min");
  edInterval->setKeyboardTracking(false);  // one change when the typing is done
  // Rounded up to whole minutes, since the box holds no seconds: 90 seconds show as 2 min. The
  // upper limit is applied before the narrowing to int.
  const auto minutes =
      std::chrono::ceil<std::chrono::minutes>(FWatcher.Schedule().Interval()).count();
  edInterval->setValue(int(std::min<long long>(minutes, kLongestIntervalMinutes)));
  QString hint = "Check every watch this often";
  if (FContext.Interval) {
    // The option sets the interval of this run: the box shows it, not a setting it overrides.
    edInterval->setMinimum(0);
    // A spin box shows its special text in place of the number and suffix while it is at its
    // minimum. With the minimum and the value both 0, an interval of 30 seconds reads "30 s".
    edInterval->setSpecialValueText(QString("%1 s").arg(FContext.Interval->count()));
    edInterval->setValue(0);
    edInterval->setEnabled(false);
    hint = "Set for this run by --check-interval";
  }
  edInterval->setToolTip(hint);
  edInterval->setStatusTip(hint);
  window.AddStatusWidget(edInterval);
  // Connected after the values above are set, so filling the box does not run edIntervalChange and
  // write the settings file.
  connect(edInterval, &QSpinBox::valueChanged, this, [this](int value) {
    FContext.Window.RunHandler([this, value] { edIntervalChange(value); });
  });

  mnuDeal = new QMenu(&window);
  mnuDeal->setObjectName("mnuDeal");
  PriceHistory1 = mnuDeal->addAction("Price &History\u2026");
  TargetPrice1 = mnuDeal->addAction("&Target Price\u2026");
  connect(PriceHistory1, &QAction::triggered, this,
          [this] { FContext.Window.RunHandler([this] { ShowPriceHistory(); }); });
  connect(TargetPrice1, &QAction::triggered, this,
          [this] { FContext.Window.RunHandler([this] { EditTargetPrice(); }); });
  // Runs at each opening, so the enabled states and the caption follow the current row and the
  // watch shown at that moment. The chart needs a row, the target price only a watch.
  window.SetDealMenu([this](const QPoint& at) {
    const std::string& watch = FContext.Window.ShownWatch();
    PriceHistory1->setEnabled(FContext.Window.CurrentDeal().has_value());
    TargetPrice1->setEnabled(!watch.empty());
    TargetPrice1->setText("&Target Price for \"" + FromUtf8(ElideCaption(MenuText(watch))) +
                          "\"\u2026");
    mnuDeal->popup(at);
  });
}

// The interval shown is the one used, also when the settings file refuses it.
void TWatcherController::edIntervalChange(int minutes) {
  // The schedule and the timer change before the file is written, so a failed save leaves the new
  // interval in use, as the message below says.
  FWatcher.Schedule().SetInterval(std::chrono::minutes(minutes));
  Arm();
  try {
    SaveCheckInterval(FContext.SettingsFile, minutes);
  } catch (const std::exception& error) {
    // Thrown on for the RunHandler around this call, with the cause added at the end.
    throw std::runtime_error(
        "Checks run every " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") +
        " until Kestrel ends; the interval could not be kept: " + error.what());
  }
}

// The timer fires when the next watch is due (while a check can still start) or the next
// running check reaches its deadline.
void TWatcherController::Arm() {
  if (FStopped) return;
  // With a deadline in 40 seconds and a watch due in 10, the timer is set for 10. If kMostChecks
  // are already running, the due watch could not start, so it is set for 40; a check that ends
  // earlier leads to Collect, which starts due watches and arms again.
  std::optional<TCheckSchedule::TTime> next = FWatcher.NextDeadline();
  if (FWatcher.Running() < TWatcher::kMostChecks) {
    const std::optional<TCheckSchedule::TTime> due = FWatcher.Schedule().NextDue();
    if (due && (!next || *due < *next)) next = due;
  }
  if (!next) {
    tmCheck->stop();
    return;
  }
  // Rounded up so that the timer is not set short of the moment: 1.2 ms left become 2, where 1
  // could wake RunDue before anything is due. A moment already past gives 0. The upper limit keeps
  // the value within int; waking early because of it only leads to another Arm.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Now()).count();
  tmCheck->start(int(std::clamp<long long>(wait, 0, INT_MAX / 2)));
}

void TWatcherController::RunDue() {
  TfrmMain& window = FContext.Window;
  if (FStopped || window.Quitting()) return;
  // Overdue checks are cancelled before new ones are started, and the feed host is refreshed in
  // between so that checks started now use the window's present one. The timer is single-shot, so
  // Arm has to follow.
  FWatcher.CancelOverdue(Now());
  FWatcher.SetFeedHost(window.FeedHost());
  FWatcher.StartDue(Now());
  Arm();
}

void TWatcherController::Collect() {
  TfrmMain& window = FContext.Window;
  // Taken before the test below, so ended checks are collected from the watcher even when their
  // reports are then dropped.
  const std::vector<TCheckReport> reports = FWatcher.Finish();
  if (FStopped || window.Quitting()) return;
  for (const TCheckReport& report : reports) {
    FRound.Add(report);
    // FFailure holds one watch: a later failure replaces it, whichever watch it is for. It is
    // cleared only by a report for that same watch that is neither Failed nor Postponed, since a
    // postponed check tells nothing about whether the trouble is over.
    if (report.Result == TCheckResult::Failed) {
      FFailure = {report.Watch, ShortFailure(report.Error)};
    } else if (report.Result != TCheckResult::Postponed && FFailure &&
               FFailure->first == report.Watch) {
      FFailure.reset();
    }
    if (report.Result == TCheckResult::Changed) window.ShowNewDeals(report.Watch, report.Rows);
  }
  if (!reports.empty()) {
    if (window.HasTray()) FTray.SetHint(TrayHint());
    ReportProblem();
  }
  // Before the round is judged, so that Running() below counts the checks started here too.
  FWatcher.StartDue(Now());
  // Stays empty when the schedule has no next due time; it is negative when that time has passed.
  std::optional<TCheckRound::TDuration> untilDue;
  if (const auto due = FWatcher.Schedule().NextDue()) untilDue = *due - Now();
  // A pass over the watches is one round; watches due within half an interval belong to it.
  const auto gap =
      std::chrono::duration_cast<TCheckRound::TDuration>(FWatcher.Schedule().Interval() / 2);
  // With an interval of 10 minutes the gap is 5, so a watch due in 3 minutes still belongs to this
  // round, while one due in 8 does not hold it open.
  if (const auto news =
          FRound.TakeIfOver(window.Watches().Watches(), FWatcher.Running(), untilDue, gap))
    Notify(*news);
  Arm();
}

// A watch already in FNews keeps its place, so the list has no duplicates and stays in the order
// the news came.
void TWatcherController::Notify(const TRoundNews& news) {
  for (const std::string& watch : news.WithOffers)
    if (std::find(FNews.begin(), FNews.end(), watch) == FNews.end()) FNews.push_back(watch);
  MarkNews();
  // Copied for the lambda, because the click comes long after news is gone.
  const std::string watch = news.Shown.Watch;
  FContext.Notifier.Notify(news.Shown, [this, watch] { OpenWatch(watch); });
}

void TWatcherController::MarkNews() { FContext.Window.SetWatchNews(FNews); }

// Shown after the current handler, so a check never waits on the box; while the window is
// hidden no box pops up by itself: a notification carries it.
void TWatcherController::ReportProblem() {
  const std::string problem = FHistory.TakeProblem();
  if (problem.empty()) return;
  if (!FContext.Window.isVisible()) {
    FContext.Notifier.Notify({"", "Kestrel: price history", problem},
                             [this] { FContext.Window.ShowWatchWindow1Click(); });
    return;
  }
  // With this as the context object, the box is dropped if the controller is destroyed before the
  // event loop gets to it.
  QTimer::singleShot(0, this, [this, problem] { FDialogs.ShowError(problem); });
}

QString TWatcherController::TrayHint() const {
  const std::optional<std::int64_t> last = FWatcher.LastSuccess();
  QString hint = QString(kVersionText);
  if (!last) {
    hint += "\nNo check has succeeded yet";
  } else {
    // Converted to local time, so its date can be compared with currentDate: a hint built at 00:10
    // gives the date as well for a check that succeeded at 23:50.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(*last);
    const QLocale locale;
    hint += "\nLast check succeeded at " + (when.date() == QDate::currentDate()
                                                ? locale.toString(when.time(), QLocale::ShortFormat)
                                                : locale.toString(when, QLocale::ShortFormat));
  }
  if (FFailure) {
    hint += FromUtf8("\nChecking \"" + ElideCaption(FFailure->first) +
                     "\" failed: " + FFailure->second);
  }
  return hint;
}

void TWatcherController::OpenWatch(const std::string& watch) {
  TfrmMain& window = FContext.Window;
  window.RunHandler([&] {
    window.ShowWatchWindow1Click();
    const std::vector<std::string>& watches = window.Watches().Watches();
    // For a summary's "" and FNews holding "lamp" and "chair", this is "lamp". A watch removed
    // since its notification is not found below, and the window just opens as it was.
    const std::string wanted = watch.empty() && !FNews.empty() ? FNews.front() : watch;
    const auto found = std::find(watches.begin(), watches.end(), wanted);
    if (found != watches.end()) window.Watches().Pick(int(found - watches.begin()));
  });
}

void TWatcherController::ShowPriceHistory() {
  TfrmMain& window = FContext.Window;
  // No current row means there is nothing to draw, and the call ends without a message.
  const std::optional<TDealRow> row = window.CurrentDeal();
  if (!row) return;
  const std::string& watch = window.ShownWatch();
  // An offer is looked up by feed host and watch together, then by its link. The rows belong to
  // ShownWatch, so that is the watch used here.
  const std::optional<TOfferHistory> history =
      FHistory.Offer({window.FeedHost(), watch}, row->Link);
  const std::optional<TPrice> target = FHistory.Watch({window.FeedHost(), watch}).Target;
  // After both lookups, so a problem met in either is reported, even when no chart follows.
  ReportProblem();
  if (!history) {
    FDialogs.ShowInformation(
        "No price history for this offer yet: the background checks record it from their "
        "next check on.");
    return;
  }
  // Prices without an amount ("call us") draw nothing: the text seen says why.
  if (std::none_of(history->Points.begin(), history->Points.end(),
                   [](const TPricePoint& point) { return point.Price.has_value(); })) {
    // Quotes the latest recorded text, or the row's own price when the history has no points.
    FDialogs.ShowInformation(
        "No price of this offer could be read to draw: it was seen as \"" +
        ElideCaption(history->Points.empty() ? row->Price : history->Points.back().PriceText) +
        "\".");
    return;
  }
  auto* chart = new TPriceChartDialog(*history, target, &window);
  chart->setObjectName("frmPriceChart");
  // The dialog is not modal and nothing here keeps the pointer: it deletes itself on closing, or
  // goes with the window, its parent.
  chart->setAttribute(Qt::WA_DeleteOnClose);
  chart->show();
}

void TWatcherController::EditTargetPrice() {
  // A copy, and the key below is fixed before the question is asked: the answer is stored for the
  // watch named in the box, even if another is shown by the time it comes.
  const std::string watch = FContext.Window.ShownWatch();
  if (watch.empty()) return;
  const TWatchKey key{FContext.Window.FeedHost(), watch};
  const std::optional<TPrice> current = FHistory.Watch(key).Target;
  // A bare amount is in the currency of the offers shown.
  std::string currency;
  // The first row whose price can be parsed and has a currency decides; rows without one are
  // passed over. If none has one, currency stays empty and the refusal below asks for a price with
  // its currency.
  for (const TDealRow& row : FContext.Window.ShownDeals()) {
    if (const auto price = ParsePrice(row.Price)) currency = price->Currency;
    if (!currency.empty()) break;
  }
  // Used both to check the text and to read the accepted answer, so the two cannot disagree.
  const auto read = [&currency](const std::string& answer) {
    return ParseTargetPrice(simplerss::TrimControl(answer), currency);
  };
  const std::optional<std::string> answer = FDialogs.CheckedInputQuery(
      "Target Price",
      "Notify about \"" + ElideCaption(watch) + "\" only below this price (empty: always):",
      current ? current->Written : "", [&read, &currency](const std::string& answer) {
        // An empty result accepts the text; anything else is the message shown for it. Blank text
        // is accepted because it means removing the target.
        const std::string text(simplerss::TrimControl(answer));
        if (text.empty() || read(text)) return std::string();
        return "'" + text + "' is not a price" +
               (currency.empty() ? std::string(" with its currency, such as $500.00")
                                 : ", such as 500 or 500 " + currency);
      });
  // No answer leaves the target as it was, unlike an empty answer, which reaches SetTarget with no
  // price and removes it.
  if (!answer) return;
  std::optional<TPrice> target;
  if (!simplerss::TrimControl(*answer).empty()) target = read(*answer);
  FHistory.SetTarget(key, target);
  ReportProblem();
}

}  // namespace kestrel
