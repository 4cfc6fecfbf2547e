// TWatcherController: the background checks wired to the main window. A timer starts the
// watcher's checks when the schedule says, each on a thread and a client of its own with the
// window's proxy, so neither the window nor the deal list waits on them; a check's end comes
// back to the event loop. The notifications of a check round are shown together (one summary
// as one notification (TCheckRound) and open the deal list on their watch; a check's fresh
// offers replace the shown ones of their watch; the drop-down marks every watch with news until
// it is shown; the status bar holds the check interval; the deal list's context menu opens an
// offer's price chart and sets the watch's target price; the tray tooltip tells when the last
// check succeeded and why the last one failed.
#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <optional>

#include "app/core/check_round.h"
#include "app/core/price_history.h"
#include "app/core/watcher.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/notifier.h"
#include "app/tray_icon.h"

class QAction;
class QMenu;
class QSpinBox;
class QTimer;

namespace kestrel {

struct TWatchingContext {
  TfrmMain& Window;
  TNotifier& Notifier;
  std::filesystem::path SettingsFile;  // keeps the interval, beside the proxy settings
  std::filesystem::path HistoryFile = TPriceHistory::DefaultPath();
  // For this run instead of the setting, which then stays as it is (tests use seconds).
  std::optional<std::chrono::seconds> Interval;
};

class TWatcherController final : public QObject {
 public:
  // The window, its dialogs and its tray icon must outlive the controller.
  TWatcherController(TWatchingContext context, TDialogs& dialogs, TTrayIcon& tray);
  ~TWatcherController() override;

  // Call before or after the window's FormCreate (the watches it reads are followed): reads
  // the interval (a bad one is reported and the default kept), reports a price history that
  // could not be used, adds the interval box and the deal list's context menu, and starts
  // checking (every watch is due at once).
  void Start();

  // The timer's handler: cancels checks past their deadline and starts the due ones, unless
  // the program is quitting.
  void RunDue();
  // Takes the ended checks (run on the event loop after each end): tray hint, problems, and,
  // once no check runs, the round's notifications.
  void Collect();
  // Cancels the running checks and waits for them (a fraction of a second); no check starts
  // after it. For the end of the program.
  void Stop();
  // The price chart of the deal list's current row, for the watch the rows belong to; a
  // plain message when the history has none for it.
  void ShowPriceHistory();
  // Asks for the shown watch's target price: empty removes it; a bare amount is in the
  // currency of the offers shown. The box refuses any other text and stays open, saying
  // "'<text>' is not a price, such as 500 or 500 <code>" (without a currency to take:
  // "'<text>' is not a price with its currency, such as $500.00").
  void EditTargetPrice();
  // A notification's click: shows the window and the watch's deal list (when still listed);
  // "" (a round's summary) shows the first watch with news.
  void OpenWatch(const std::string& watch);
  // The watches whose news the user has not looked at yet, in the order the news came.
  const std::vector<std::string>& News() const { return FNews; }
  // "Kestrel 0.10" and a second line: "No check has succeeded yet" or "Last check succeeded
  // at <time>" (a date too when not today); while the last check of a watch failed, a third:
  // "Checking "<watch>" failed: <ShortFailure>".
  QString TrayHint() const;

  TWatcher& Watcher() { return FWatcher; }
  TPriceHistory& History() { return FHistory; }

  QSpinBox* edInterval = nullptr;  // minutes, in the status bar
  QMenu* mnuDeal = nullptr;        // the deal list's context menu
  QAction* PriceHistory1 = nullptr;
  QAction* TargetPrice1 = nullptr;
  QTimer* tmCheck = nullptr;

 private:
  void CreateControls();
  void Arm();
  void Notify(const TRoundNews& news);
  void MarkNews();
  void ReportProblem();
  void edIntervalChange(int minutes);

  TWatchingContext FContext;
  TDialogs& FDialogs;
  TTrayIcon& FTray;
  TPriceHistory FHistory;
  TWatcher FWatcher;
  TCheckRound FRound;
  std::optional<std::pair<std::string, std::string>> FFailure;  // the watch and why, last failed
  std::vector<std::string> FNews;
  bool FStopped = false;
};

}  // namespace kestrel
