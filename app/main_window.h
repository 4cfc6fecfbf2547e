// TfrmMain: the tray-resident main window. It holds the tool bar, the watch drop-down, the
// deal list, the status bar and the tray menu, and wires them to the watch list and to the
// desktop services it is given.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/deal_list.h"
#include "app/core/deal_requests.h"
#include "app/core/deal_source.h"
#include "app/core/proxy_settings.h"
#include "app/core/watch_list.h"
#include "app/core/window_settings.h"
#include "app/dialogs.h"
#include "app/proxy_dialog.h"
#include "app/tray_icon.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel {

// What the main window is given: the desktop services it uses and where its files are.
struct TMainWindowContext {
  TDialogs& Dialogs;
  TShell& Shell;
  TTrayIcon& Tray;
  std::filesystem::path SettingsFolder;  // holds "watch.dat" and "proxy.ini"
  std::filesystem::path HelpFile;        // opened by View Kestrel Help; empty: none found
  // Ends the event loop and every nested one (the boxes' loops are already ended by then).
  std::function<void()> Quit = [] { QCoreApplication::exit(0); };
  std::string FeedHost = KESTREL_FEED_HOST;  // the service the deal list asks
  // The options the program was started with, repeated by the autostart entry.
  std::vector<std::string> StartArguments = {};
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(TMainWindowContext context);
  ~TfrmMain() override;

  // Creation: puts the icon in the tray (or, without a tray, shows the window and watches for
  // a tray to appear), then loads "proxy.ini" and "watch.dat" when they exist and shows the
  // first watch. A saved proxy password that cannot be opened (its key file is gone) is asked
  // for in the proxy dialog before that. A failure to load one file is reported in the error
  // box and the other still loads; a file that failed to load is not written over at the end unless
  // its contents were changed since.
  void FormCreate();
  // Destruction: writes "proxy.ini", then "watch.dat" (also an empty list), each whatever
  // became of the other; the failures are reported together in one error box, one a line,
  // with that of the window's place saved by Close Kestrel, and each message once.
  void FormDestroy();

  // Empties the deal list and fills it with the offers of the watch at index, fetched from
  // the feed host while the window keeps handling events; the status bar says "Loading…"
  // meanwhile and when the list was loaded after ("No offers found" when there were none). The
  // order of the last header click stays when the shown watch is shown again (Refresh);
  // another watch starts unsorted. A failure shows its message once (see EDealLoadError): a
  // failed connection in the plain box, any other failure in the error box. Called while a
  // request is in flight, it cancels that request and shows this watch once the first call
  // has returned: only the newer watch's rows end up shown, and the cancelled request shows
  // no message.
  virtual void ShowWatch(int index);
  // Replaces the watch list by the file's; no watch is current afterwards. Throws EFileError.
  void LoadWatches(const std::filesystem::path& fileName);
  // Writes the watch list to fileName. Throws EFileError.
  void SaveWatches(const std::filesystem::path& fileName);
  // Reads "proxy.ini" into IdHTTP's proxy parameters. On a failure the parameters read before
  // it stay applied (a bad port leaves the server set) and the exception passes on.
  void LoadProxySettings();
  // Writes IdHTTP's proxy parameters to "proxy.ini" (created when missing). A file that failed
  // to load is left as it is until the user has changed the settings in the dialog, so
  // settings the program could not read are not lost. Throws "Unable to write to <file>".
  void SaveProxySettings();
  // Makes the program start at login (the XDG autostart entry for this executable, or for the
  // installed one when this is a build tree's (AutoStartProgram), with the options it was
  // started with) or stops it. Throws EAutoStartError "Failed to set data for
  // 'Kestrel'" when enabling fails; disabling never throws.
  void SetAutoStart(bool enable);

  // Event handlers, named after their control and event. Each lets failures through; the
  // signal connections report them in the error box.
  void FormClose(QCloseEvent* event);
  void ApplicationEvents1Idle();
  void ApplicationEvents1Hint(const QString& hint);
  void ShowWatchWindow1Click();
  void ToolButton7Click();
  void ViewKestrelHelp1Click();
  void btnCheckForUpdateClick();
  // Every way of ending the program comes here (the menu item, SIGTERM, SIGINT, the end of
  // the desktop session, closing the window without a tray): open boxes and dialogs end as
  // Cancel would, a request in flight is cancelled, the event loop is asked to end, and no
  // command runs any more. A second call does nothing.
  void CloseKestrel1Click();
  void ToolButton1Click();
  void btnRemoveFeedClick();
  void cbFeedsChange();
  void btnRefreshFeedClick();
  void PopupMenu1Popup();
  void WatchMenuItemClick(const QAction* sender);
  // Shows frmProxy modally (it refuses a bad port itself). Cancel changes nothing; OK applies
  // the four values, writes "proxy.ini" and reads it back.
  void ToolButton6Click();
  // Turns starting at login on or off, as the entry's state says it is; the item's check
  // mark follows the entry, also when enabling fails.
  void mnuAutoRunClick();
  // Opens the selected row's link; nothing without a selected row. Also Enter on the list.
  void lvDealsDblClick();
  // Asked before a header click sorts; every column may sort ("Price" sorts by amount).
  void lvDealsSortStart(int column, bool& allow);
  // Opens the link of the row whose position the entry remembers.
  void DealMenuItemClick(const QAction* sender);
  // The link kept with a row of lvDeals.
  static QString RowLink(const QTreeWidgetItem* row);

  TWatchList& Watches() { return FWatches; }
  // The deal list's requests (their deadline is settable).
  TDealRequests& Requests() { return FRequests; }
  // The service the deal list asks.
  const std::string& FeedHost() const { return FContext.FeedHost; }
  // The watch whose offers the deal list shows; "" before any was shown and once the last
  // watch was removed.
  const std::string& ShownWatch() const { return FShownWatch; }
  // Runs after every change of the watch list (the background checks follow it).
  std::function<void()> WatchesChanged;
  // True once Close Kestrel (or a signal, or the session's end) asked the program to end.
  bool Quitting() const { return FQuitting; }
  // True when the icon went to a tray at creation; the window then hides on close.
  bool HasTray() const { return FHasTray; }
  // Runs handler; a failure is reported in the standard error box and goes no further.
  void RunHandler(const std::function<void()>& handler);
  // Runs a command of a menu, a button or the tray: nothing once quitting; while a box or
  // dialog is open (reached from the tray menu, the one window it does not block) the box is
  // brought to the front instead, so it is answered first.
  void RunCommand(const std::function<void()>& command);

  // What the background checks use of the window.
  // The proxy the program's requests go through.
  const simplerss::TProxySettings& Proxy() const { return IdHTTP.Proxy(); }
  // The tray menu (it has no parent window).
  QMenu* TrayMenu() const { return PopupMenu1; }
  // Adds widget at the right of the status bar, left of the load state.
  void AddStatusWidget(QWidget* widget);
  // A right-click on the deal list makes the row under the cursor current (when there is
  // one) and calls open with the global position of the click.
  void SetDealMenu(std::function<void(const QPoint& at)> open);
  // The current row of the deal list; nullopt when none is.
  std::optional<TDealRow> CurrentDeal() const;
  // The rows of the deal list, as shown (sorted).
  std::vector<TDealRow> ShownDeals() const;
  // A check's fresh offers of watch: they replace the list's rows when watch is the one
  // shown and current and no request of the list runs; the order of the last header click
  // and the selected offer stay.
  void ShowNewDeals(const std::string& watch, const std::vector<TDealRow>& rows);
  // Marks the watches in news bold in the drop-down, their tooltip saying so; the others plain.
  void SetWatchNews(const std::vector<std::string>& news);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The form's components.
  QToolBar* ToolBar1;
  QAction* ToolButton1;
  QAction* btnRemoveFeed;
  QComboBox* cbFeeds;
  QAction* btnRefreshFeed;
  QAction* ToolButton6;
  QAction* btnCheckForUpdate;
  QAction* ToolButton9;
  QTreeWidget* lvDeals;
  QStatusBar* StatusBar1;
  QLabel* lblLoadState;  // right in the status bar: "Loading…", or when the list was loaded
  QMenu* PopupMenu1;
  QAction* ShowWatchWindow1;
  QAction* AddWatch1;
  QMenu* mnuWatches;
  QMenu* mnuCurrentItems;
  QAction* mnuAutoRun;
  QAction* ViewKestrelHelp1;
  QAction* AboutKestrel1;
  QAction* CloseKestrel1;
  simplerss::TCurlHTTPClient IdHTTP;
  TfrmProxy* frmProxy;

  void CreateToolBar();
  void CreateDealList();
  void CreatePopupMenu();
  void ShowTrayIcon();
  void WatchForTray();
  void ShowLoadState();
  bool WidenForStatusText();  // true when the window grew
  void Connect(QAction* action, void (TfrmMain::*handler)());
  bool RaiseOpenBox();
  void SyncFeeds();
  void SortDeals(int column);
  void ApplySort();
  void SortDealsByPrice();
  void FillDeals(const std::vector<TDealRow>& rows);
  void ClearDeals();
  void ShowLoadFailure(const std::string& message);
  void FollowCurrentWatch();
  void FillSubmenu(QMenu* menu, const QStringList& captions, const QStringList& texts,
                   const char* empty, void (TfrmMain::*handler)(const QAction*));
  void RestoreGeometry();
  void SaveGeometry();
  void OpenLink(const std::string& link);
  std::filesystem::path WatchFile() const;
  std::filesystem::path ProxyFile() const;
  // Keeps the window's place (beside the proxy settings and the check interval).
  std::filesystem::path SettingsFile() const;

  TMainWindowContext FContext;
  // The tray menu has no parent window: a box modal to this window must not block it.
  std::unique_ptr<QMenu> FPopupMenu;
  TWatchList FWatches;
  QString FHint;
  bool FQuitting = false;
  bool FHasTray = false;
  std::string FShownWatch;
  TDealRequests FRequests{IdHTTP};
  TLoadState FLoadState;
  bool FProcessingEvents = false;
  QTimer FTrayWatch;  // looks for a tray while there is none
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  TProxySettingsFile FProxyFile;
  bool FProxyEdited = false;                      // the user changed the proxy settings in this run
  std::optional<TWindowGeometry> FSavedGeometry;  // as the settings file has it
  std::function<void(const QPoint&)> FOpenDealMenu;
  std::vector<std::string> FEndFailures;  // of Close Kestrel, reported by FormDestroy
};

}  // namespace kestrel
