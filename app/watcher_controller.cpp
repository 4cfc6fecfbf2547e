// TWatcherController: timer, interval box, context menu, chart and notifications.
#include "app/watcher_controller.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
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

// While the deal list's request holds the client, a due check waits this long and asks again.
constexpr auto kBusyRetry = 1s;

TCheckSchedule::TTime Now() { return TCheckSchedule::TClock::now(); }

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TWatcherController::TWatcherController(TWatchingContext context, TDialogs& dialogs, TTrayIcon& tray)
    : FContext(std::move(context)),
      FDialogs(dialogs),
      FTray(tray),
      FHistory(FContext.HistoryFile),
      FWatcher(FContext.Window.IdHTTP, FContext.Window.FeedHost(), FHistory) {
  tmCheck = new QTimer(this);
  tmCheck->setSingleShot(true);
  connect(tmCheck, &QTimer::timeout, this, [this] { RunDue(); });
}

TWatcherController::~TWatcherController() { FContext.Window.WatchesChanged = nullptr; }

void TWatcherController::Start() {
  TfrmMain& window = FContext.Window;
  TCheckSchedule& schedule = FWatcher.Schedule();
  if (FContext.Interval) {
    schedule.SetInterval(*FContext.Interval);
  } else {
    window.RunHandler([&] {
      schedule.SetInterval(std::chrono::minutes(LoadCheckInterval(FContext.SettingsFile)));
    });
  }
  CreateControls();
  ReportProblem();
  window.WatchesChanged = [this] {
    FWatcher.Schedule().SetWatches(FContext.Window.Watches().Watches(), Now());
    Arm();
  };
  schedule.SetWatches(window.Watches().Watches(), Now());
  if (window.HasTray()) FTray.SetHint(TrayHint());
  Arm();
}

void TWatcherController::CreateControls() {
  TfrmMain& window = FContext.Window;
  edInterval = new QSpinBox(window.StatusBar1);
  edInterval->setObjectName("edInterval");
  edInterval->setRange(1, kLongestIntervalMinutes);
  edInterval->setSuffix(" min");
  edInterval->setKeyboardTracking(false);  // one change when the typing is done
  const auto minutes =
      std::chrono::ceil<std::chrono::minutes>(FWatcher.Schedule().Interval()).count();
  edInterval->setValue(int(std::min<long long>(minutes, kLongestIntervalMinutes)));
  QString hint = "Check every watch this often";
  if (FContext.Interval) {
    // The option sets the interval of this run: the box shows it, not a setting it overrides.
    edInterval->setMinimum(0);
    edInterval->setSpecialValueText(QString("%1 s").arg(FContext.Interval->count()));
    edInterval->setValue(0);
    edInterval->setEnabled(false);
    hint = "Set for this run by --check-interval";
  }
  edInterval->setToolTip(hint);
  edInterval->setStatusTip(hint);
  window.StatusBar1->addPermanentWidget(edInterval);
  connect(edInterval, &QSpinBox::valueChanged, this, [this](int value) {
    FContext.Window.RunHandler([this, value] { edIntervalChange(value); });
  });

  mnuDeal = new QMenu(&window);
  mnuDeal->setObjectName("mnuDeal");
  PriceHistory1 = mnuDeal->addAction("Price &History...");
  TargetPrice1 = mnuDeal->addAction("&Target Price...");
  connect(PriceHistory1, &QAction::triggered, this,
          [this] { FContext.Window.RunHandler([this] { ShowPriceHistory(); }); });
  connect(TargetPrice1, &QAction::triggered, this,
          [this] { FContext.Window.RunHandler([this] { EditTargetPrice(); }); });
  QTreeWidget* deals = window.lvDeals;
  deals->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(deals, &QWidget::customContextMenuRequested, this, [this, deals](const QPoint& at) {
    if (QTreeWidgetItem* row = deals->itemAt(at)) deals->setCurrentItem(row);
    const std::string& watch = FContext.Window.ShownWatch();
    PriceHistory1->setEnabled(deals->currentItem() != nullptr);
    TargetPrice1->setEnabled(!watch.empty());
    TargetPrice1->setText("&Target Price for \"" + FromUtf8(ElideCaption(watch)) + "\"...");
    mnuDeal->popup(deals->viewport()->mapToGlobal(at));
  });
}

void TWatcherController::edIntervalChange(int minutes) {
  SaveCheckInterval(FContext.SettingsFile, minutes);
  FWatcher.Schedule().SetInterval(std::chrono::minutes(minutes));
  Arm();
}

void TWatcherController::Arm() {
  const std::optional<TCheckSchedule::TTime> next = FWatcher.Schedule().NextDue();
  if (!next) {
    tmCheck->stop();
    return;
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Now()).count();
  tmCheck->start(int(std::clamp<long long>(wait, 0, INT_MAX / 2)));
}

void TWatcherController::RunDue() {
  TfrmMain& window = FContext.Window;
  if (window.Quitting() || FWatcher.Checking()) return;  // a running check re-arms at its end
  if (window.IdHTTP.Busy()) {
    tmCheck->start(kBusyRetry);
    return;
  }
  FWatcher.SetFeedHost(window.FeedHost());
  const std::optional<TCheckReport> report = FWatcher.CheckDue(Now());
  if (window.Quitting()) return;
  if (report) {
    if (report->Notification) {
      const std::string watch = report->Watch;
      FContext.Notifier.Notify(*report->Notification, [this, watch] { OpenWatch(watch); });
    }
    if (window.HasTray()) FTray.SetHint(TrayHint());
    ReportProblem();
    window.ShowPendingWatch();
  }
  Arm();
}

// Shown after the current handler, so a check never waits on the box.
void TWatcherController::ReportProblem() {
  const std::string problem = FHistory.TakeProblem();
  if (problem.empty()) return;
  QTimer::singleShot(0, this, [this, problem] { FDialogs.ShowError(problem); });
}

QString TWatcherController::TrayHint() const {
  const std::optional<std::int64_t> last = FWatcher.LastSuccess();
  if (!last) return QString(kVersionText) + "\nNo check has succeeded yet";
  const QDateTime when = QDateTime::fromSecsSinceEpoch(*last);
  const QLocale locale;
  const QString shown = when.date() == QDate::currentDate()
                            ? locale.toString(when.time(), QLocale::ShortFormat)
                            : locale.toString(when, QLocale::ShortFormat);
  return QString(kVersionText) + "\nLast check succeeded at " + shown;
}

void TWatcherController::OpenWatch(const std::string& watch) {
  TfrmMain& window = FContext.Window;
  window.RunHandler([&] {
    window.ShowWatchWindow1Click();
    const std::vector<std::string>& watches = window.Watches().Watches();
    const auto found = std::find(watches.begin(), watches.end(), watch);
    if (found != watches.end()) window.Watches().Pick(int(found - watches.begin()));
  });
}

void TWatcherController::ShowPriceHistory() {
  TfrmMain& window = FContext.Window;
  const QTreeWidgetItem* row = window.lvDeals->currentItem();
  if (!row) return;
  const std::string& watch = window.ShownWatch();
  const std::optional<TOfferHistory> history =
      FHistory.Offer(watch, TfrmMain::RowLink(row).toStdString());
  const std::optional<TPrice> target = FHistory.Watch(watch).Target;
  ReportProblem();
  if (!history) {
    FDialogs.ShowMessage(
        "No price history for this offer yet: the background checks record it from their "
        "next check on.");
    return;
  }
  auto* chart = new TPriceChartDialog(*history, target, &window);
  chart->setObjectName("frmPriceChart");
  chart->setAttribute(Qt::WA_DeleteOnClose);
  chart->show();
}

void TWatcherController::EditTargetPrice() {
  const std::string watch = FContext.Window.ShownWatch();
  if (watch.empty()) return;
  const std::optional<TPrice> current = FHistory.Watch(watch).Target;
  // A bare amount is in the currency of the offers shown.
  std::string currency;
  const QTreeWidget* deals = FContext.Window.lvDeals;
  for (int i = 0; i < deals->topLevelItemCount() && currency.empty(); ++i) {
    if (const auto price = ParsePrice(deals->topLevelItem(i)->text(1).toStdString()))
      currency = price->Currency;
  }
  const auto read = [&currency](const std::string& answer) {
    return ParseTargetPrice(simplerss::TrimControl(answer), currency);
  };
  const std::optional<std::string> answer = FDialogs.CheckedInputQuery(
      "Target price",
      "Notify about \"" + ElideCaption(watch) + "\" only below this price (empty: always):",
      current ? current->Written : "", [&read, &currency](const std::string& answer) {
        const std::string text(simplerss::TrimControl(answer));
        if (text.empty() || read(text)) return std::string();
        return "'" + text + "' is not a price" +
               (currency.empty() ? std::string(" with its currency, such as $500.00")
                                 : ", such as 500 or 500 " + currency);
      });
  if (!answer) return;
  std::optional<TPrice> target;
  if (!simplerss::TrimControl(*answer).empty()) target = read(*answer);
  FHistory.SetTarget(watch, target);
  ReportProblem();
}

}  // namespace kestrel
