// TfrmMain: layout, start-up and shut-down, and the commands of the main window (its tray menu
// is in tray_menu.cpp, its placement on the screen in window_placement.cpp).
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <exception>

#include "app/app_info.h"
#include "app/core/autostart.h"
#include "app/core/ini_file.h"
#include "app/core/menu_captions.h"
#include "app/core/offer_link.h"
#include "app/core/price.h"
#include "app/core/watch_file.h"
#include "app/window_placement.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/text.h"

// Resources of a static library are registered by hand; this must stand outside a namespace.
static void InitKestrelResources() { Q_INIT_RESOURCE(kestrel); }

namespace kestrel {

namespace {

// ImageList1: the tool bar pictures by index.
constexpr std::array<const char*, 6> kImageList1 = {":/kestrel/add.svg",     ":/kestrel/remove.svg",
                                                    ":/kestrel/refresh.svg", ":/kestrel/proxy.svg",
                                                    ":/kestrel/update.svg",  ":/kestrel/about.svg"};

constexpr int kClientWidth = 335;
constexpr int kClientHeight = 320;
constexpr QSize kMinimumSize{240, 160};
constexpr QPoint kShownPosition{901, 364};
// How often the window looks for a tray while there is none.
constexpr int kTrayWatchMilliseconds = 2000;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// The longest text the load state shows on the day of the load.
constexpr const char* kLongestLoadStateText = "No offers found at 00:00";

QIcon ProgramIcon() { return QIcon(":/kestrel/kestrel.svg"); }

// The desktop found nothing to open an offer or the help page with.
std::string NoBrowserText(const std::string& what) {
  return "No web browser could be started to open " + what +
         ". Set a default web browser in the settings of your desktop.";
}

}  // namespace

TfrmMain::TfrmMain(TMainWindowContext context)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FContext(std::move(context)),
      FWatches(FContext.Dialogs, [this](int index) { ShowWatch(index); }),
      FProxyFile(FContext.SettingsFolder / kProxyFileName) {
  InitKestrelResources();
  setWindowTitle(kAppTitle);
  setWindowRole("frmMain");  // tells it from the boxes of the same title (end-to-end test)
  setWindowIcon(ProgramIcon());
  setFont(QFont("Tahoma", 8));
  // Opens at its size, but can be resized (long titles, large fonts, small screens).
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kMinimumSize);
  setContextMenuPolicy(Qt::NoContextMenu);
  CreateToolBar();
  CreateDealList();
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setFixedHeight(26);
  setStatusBar(StatusBar1);
  lblLoadState = new QLabel(StatusBar1);
  lblLoadState->setObjectName("lblLoadState");
  // Room for the longest text of a day from the start, so a load never widens the window.
  lblLoadState->setMinimumWidth(
      lblLoadState->fontMetrics().horizontalAdvance(kLongestLoadStateText));
  StatusBar1->addPermanentWidget(lblLoadState);
  CreatePopupMenu();
  move(kShownPosition);
  FTrayWatch.setInterval(kTrayWatchMilliseconds);
  connect(&FTrayWatch, &QTimer::timeout, this, &TfrmMain::WatchForTray);

  frmProxy = new TfrmProxy([this] { return IdHTTP.Proxy(); }, this);
  frmProxy->setObjectName("frmProxy");
  FRequests.SetFeedHost(FContext.FeedHost);
  RestoreGeometry();
  // The anti-freeze: the window repaints and its commands work while a request waits. The
  // guard keeps a nested wait from processing events inside the outer processing.
  IdHTTP.SetIdleCallback([this] {
    FRequests.Idle();  // a request past its deadline ends
    if (FProcessingEvents) return;
    FProcessingEvents = true;
    // The loop never idles while a request waits: the window is brought up to date before the
    // events are handled (the first of them may come long after the request began) and after.
    ApplicationEvents1Idle();
    QCoreApplication::processEvents();
    ApplicationEvents1Idle();
    FProcessingEvents = false;
  });

  FWatches.SetOnChange([this] {
    SyncFeeds();
    if (WatchesChanged) WatchesChanged();
  });
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          &TfrmMain::ApplicationEvents1Idle);
  ApplicationEvents1Idle();
}

TfrmMain::~TfrmMain() = default;

// Layout ---------------------------------------------------------------------------------

void TfrmMain::CreateToolBar() {
  ToolBar1 = addToolBar("ToolBar1");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setFixedHeight(25);
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->setStyleSheet(
      "QToolBar { border: none; spacing: 0px; }"
      "QToolBar::separator { width: 8px; }");
  const auto button = [this](int picture, const char* hint, void (TfrmMain::*handler)()) {
    QAction* action = ToolBar1->addAction(QIcon(kImageList1[picture]), hint);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (handler != nullptr) Connect(action, handler);
    return action;
  };
  ToolButton1 = button(0, "Add Watch\u2026", &TfrmMain::ToolButton1Click);
  ToolButton1->setObjectName("ToolButton1");
  btnRemoveFeed = button(1, "Remove Current Watch\u2026", &TfrmMain::btnRemoveFeedClick);
  btnRemoveFeed->setObjectName("btnRemoveFeed");
  ToolBar1->addSeparator();
  cbFeeds = new QComboBox(ToolBar1);
  cbFeeds->setObjectName("cbFeeds");
  cbFeeds->setFixedWidth(145);
  cbFeeds->setEditable(false);
  cbFeeds->setToolTip("Displays the current watch");
  cbFeeds->setStatusTip("Displays the current watch");
  ToolBar1->addWidget(cbFeeds);
  // activated, unlike currentIndexChanged, comes only from the user's pick.
  connect(cbFeeds, &QComboBox::activated, this,
          [this] { RunCommand([this] { cbFeedsChange(); }); });
  ToolBar1->addSeparator();
  btnRefreshFeed = button(2, "Refresh Current Watch", &TfrmMain::btnRefreshFeedClick);
  btnRefreshFeed->setObjectName("btnRefreshFeed");
  btnRefreshFeed->setShortcut(QKeySequence(Qt::Key_F5));
  btnRefreshFeed->setToolTip("Refresh Current Watch (F5)");
  ToolButton6 = button(3, "Proxy Settings\u2026", &TfrmMain::ToolButton6Click);
  ToolButton6->setObjectName("ToolButton6");
  ToolBar1->addSeparator();
  btnCheckForUpdate = button(4, "Check for Updates", &TfrmMain::btnCheckForUpdateClick);
  btnCheckForUpdate->setObjectName("btnCheckForUpdate");
  ToolButton9 = button(5, "About Kestrel", &TfrmMain::ToolButton7Click);
  ToolButton9->setObjectName("ToolButton9");
  // Tab reaches every button (Space presses it), not only the drop-down and the list.
  for (QAction* action : ToolBar1->actions()) {
    if (QWidget* widget = ToolBar1->widgetForAction(action); widget && !action->isSeparator()) {
      widget->setFocusPolicy(Qt::TabFocus);
    }
  }
}

void TfrmMain::CreateDealList() {
  lvDeals = new QTreeWidget(this);
  lvDeals->setObjectName("lvDeals");
  lvDeals->setColumnCount(2);
  lvDeals->setHeaderLabels({"Item Description", "Price"});
  lvDeals->setColumnWidth(0, 250);
  lvDeals->setColumnWidth(1, 75);
  lvDeals->setRootIsDecorated(false);
  lvDeals->setItemsExpandable(false);
  lvDeals->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDeals->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDeals->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDeals->setAllColumnsShowFocus(true);
  // The description takes the room the price text leaves; the price text is never cut.
  lvDeals->header()->setStretchLastSection(false);
  lvDeals->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvDeals->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lvDeals->header()->setSortIndicatorShown(true);
  lvDeals->header()->setSortIndicator(-1, Qt::AscendingOrder);
  lvDeals->header()->setSectionsClickable(true);
  connect(lvDeals->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunCommand([this, column] { SortDeals(column); }); });
  lvDeals->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lvDeals, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!FOpenDealMenu) return;
    if (QTreeWidgetItem* row = lvDeals->itemAt(at)) lvDeals->setCurrentItem(row);
    FOpenDealMenu(lvDeals->viewport()->mapToGlobal(at));
  });
  connect(lvDeals, &QTreeWidget::itemDoubleClicked, this,
          [this] { RunCommand([this] { lvDealsDblClick(); }); });
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    connect(new QShortcut(key, lvDeals, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, [this] { RunCommand([this] { lvDealsDblClick(); }); });
  }
  lvDeals->setToolTip("Double-click to see item in your browser");
  lvDeals->setStatusTip("Double-click to see item in your browser");
  setCentralWidget(lvDeals);
}

void TfrmMain::Connect(QAction* action, void (TfrmMain::*handler)()) {
  connect(action, &QAction::triggered, this,
          [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TfrmMain::RunCommand(const std::function<void()>& command) {
  if (FQuitting || RaiseOpenBox()) return;
  RunHandler(command);
}

bool TfrmMain::RaiseOpenBox() {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr) return false;
  box->raise();
  box->activateWindow();
  return true;
}

void TfrmMain::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    FContext.Dialogs.ShowError(error.what());
  }
}

// Mirrors the watch list into the drop-down without running cbFeedsChange.
void TfrmMain::SyncFeeds() {
  const QSignalBlocker blocker(cbFeeds);
  // A long watch is shortened in the list, which would otherwise span the screen; its
  // tooltip holds all of it. Each item keeps its whole watch apart from the tooltip, which
  // background watching adds a line to.
  QStringList watches, captions;
  for (const std::string& watch : FWatches.Watches()) {
    watches << ToQString(watch);
    captions << ToQString(ElideCaption(watch));
  }
  QStringList shown;
  for (int i = 0; i < cbFeeds->count(); ++i) shown << cbFeeds->itemData(i).toString();
  if (shown != watches) {
    cbFeeds->clear();
    for (int i = 0; i < watches.size(); ++i) {
      cbFeeds->addItem(captions[i], watches[i]);
      cbFeeds->setItemData(i, watches[i], Qt::ToolTipRole);
    }
  }
  cbFeeds->setCurrentIndex(FWatches.ItemIndex());
}

std::filesystem::path TfrmMain::WatchFile() const {
  return FContext.SettingsFolder / kWatchFileName;
}

std::filesystem::path TfrmMain::ProxyFile() const {
  return FContext.SettingsFolder / kProxyFileName;
}

// Creation and destruction ------------------------------------------------------------------

void TfrmMain::ShowTrayIcon() {
  FHasTray = true;
  FContext.Tray.Show(ProgramIcon(), kVersionText, PopupMenu1,
                     [this] { PopupMenu1->defaultAction()->trigger(); });
}

// A tray that comes after the program (a panel started later at login) gets the icon. The
// window stays shown: the user may be working in it.
void TfrmMain::WatchForTray() {
  if (!FContext.Tray.Available()) return;
  FTrayWatch.stop();
  ShowTrayIcon();
}

void TfrmMain::FormCreate() {
  mnuAutoRun->setChecked(AutoStartEnabled());
  if (FContext.Tray.Available()) {
    ShowTrayIcon();
  } else {
    ShowWatchWindow1Click();  // without a tray the window is the only way in
    FTrayWatch.start();
  }
  std::error_code missing;
  if (std::filesystem::exists(ProxyFile(), missing)) RunHandler([this] { LoadProxySettings(); });
  // A saved password that cannot be opened is asked for before the first request needs it.
  if (FProxyFile.PasswordUnopened() && !FProxyFile.LoadFailed()) {
    frmProxy->edPassword->setPlaceholderText("Type the password again");
    RunHandler([this] { ToolButton6Click(); });
    frmProxy->edPassword->setPlaceholderText({});
  }
  FWatches.SetFileName(WatchFile());
  if (std::filesystem::exists(WatchFile(), missing)) {
    RunHandler([this] { LoadWatches(WatchFile()); });
  }
  if (FWatches.Count() > 0) {
    FWatches.SetItemIndex(0);
    RunHandler([this] { ShowWatch(0); });
  }
}

void TfrmMain::FormDestroy() {
  // Each file is written whatever became of the other; every failure is in the one report,
  // after the window's place, which shares a file with the proxy settings: a file that
  // failed twice is one line.
  std::vector<std::string> failures = std::move(FEndFailures);
  for (const auto& save : {std::function<void()>([this] { SaveProxySettings(); }),
                           std::function<void()>([this] { SaveWatches(WatchFile()); })}) {
    try {
      save();
    } catch (const std::exception& error) {
      if (std::find(failures.begin(), failures.end(), error.what()) == failures.end())
        failures.emplace_back(error.what());
    }
  }
  std::string report;
  for (const std::string& failure : failures) report += (report.empty() ? "" : "\n") + failure;
  if (!report.empty()) FContext.Dialogs.ShowError(report);
}

void TfrmMain::ShowWatch(int index) {
  // Called from the anti-freeze of a request in flight: that request ends, and this watch is
  // shown once the outer call has unwound.
  if (FRequests.Replace(index)) return;
  const std::string watch = FWatches.Items(index);
  // Showing the shown watch again (Refresh) keeps its order; another watch starts unsorted.
  if (watch != FShownWatch) {
    FSortColumn = -1;
    lvDeals->header()->setSortIndicator(-1, Qt::AscendingOrder);
  }
  lvDeals->clear();
  FLoadState.Started();
  ShowLoadState();
  FShownWatch = watch;
  std::vector<TDealRow> rows;
  const TDealRequests::TResult result = FRequests.Run(
      [this, &watch, &rows] { rows = FetchDeals(IdHTTP, FContext.FeedHost, watch).Rows; });
  switch (result.Outcome) {
    case TDealRequests::TOutcome::Loaded:
      FillDeals(rows);
      FLoadState.Loaded(std::time(nullptr), rows.size());
      break;
    case TDealRequests::TOutcome::Failed:
      FLoadState.Failed();
      ShowLoadState();  // before the box, which waits for the user
      ShowLoadFailure(result.Message);
      break;
    case TDealRequests::TOutcome::Replaced:
      FLoadState.Stopped();
      QTimer::singleShot(0, this, [this, next = result.Next] {
        if (next < FWatches.Count()) RunHandler([this, next] { ShowWatch(next); });
      });
      break;
    case TDealRequests::TOutcome::Cancelled:
      FLoadState.Stopped();
      break;
  }
  ShowLoadState();
}

// The plain box of the Parts for a connection that failed; the icon of an error otherwise.
void TfrmMain::ShowLoadFailure(const std::string& message) {
  if (message.starts_with(kConnectionError)) {
    FContext.Dialogs.ShowMessage(message);
  } else {
    FContext.Dialogs.ShowError(message);
  }
}

void TfrmMain::FillDeals(const std::vector<TDealRow>& rows) {
  const QTreeWidgetItem* current = lvDeals->currentItem();
  const QString selected = current != nullptr ? RowLink(current) : QString();
  lvDeals->clear();
  for (const TDealRow& row : rows) {
    auto* item = new QTreeWidgetItem(lvDeals, {ToQString(row.Caption), ToQString(row.Price)});
    item->setData(0, Qt::UserRole, ToQString(row.Link));
    // The columns may cut a text; its tooltip holds all of it.
    for (int column = 0; column < 2; ++column) item->setToolTip(column, item->text(column));
    if (!selected.isEmpty() && RowLink(item) == selected) lvDeals->setCurrentItem(item);
  }
  ApplySort();
}

void TfrmMain::ShowNewDeals(const std::string& watch, const std::vector<TDealRow>& rows) {
  if (watch != FShownWatch || FRequests.Busy() || FWatches.ItemIndex() < 0 ||
      FWatches.Items(FWatches.ItemIndex()) != watch) {
    return;
  }
  FillDeals(rows);
  FLoadState.Loaded(std::time(nullptr), rows.size());
  ShowLoadState();
}

void TfrmMain::AddStatusWidget(QWidget* widget) { StatusBar1->addPermanentWidget(widget); }

void TfrmMain::SetDealMenu(std::function<void(const QPoint& at)> open) {
  FOpenDealMenu = std::move(open);
}

namespace {

TDealRow RowOf(const QTreeWidgetItem& item) {
  return {item.text(0).toStdString(), item.text(1).toStdString(),
          TfrmMain::RowLink(&item).toStdString()};
}

}  // namespace

std::optional<TDealRow> TfrmMain::CurrentDeal() const {
  const QTreeWidgetItem* row = lvDeals->currentItem();
  if (row == nullptr) return std::nullopt;
  return RowOf(*row);
}

std::vector<TDealRow> TfrmMain::ShownDeals() const {
  std::vector<TDealRow> rows;
  rows.reserve(lvDeals->topLevelItemCount());
  for (int i = 0; i < lvDeals->topLevelItemCount(); ++i)
    rows.push_back(RowOf(*lvDeals->topLevelItem(i)));
  return rows;
}

void TfrmMain::SetWatchNews(const std::vector<std::string>& news) {
  const std::vector<std::string>& watches = FWatches.Watches();
  for (int i = 0; i < cbFeeds->count() && i < int(watches.size()); ++i) {
    const std::string& watch = watches[std::size_t(i)];
    const bool marked = std::find(news.begin(), news.end(), watch) != news.end();
    QFont font = cbFeeds->font();
    font.setBold(marked);
    cbFeeds->setItemData(i, marked ? QVariant(font) : QVariant(), Qt::FontRole);
    cbFeeds->setItemData(i, ToQString(watch) + (marked ? "\nNew deals since you last looked" : ""),
                         Qt::ToolTipRole);
  }
}

void TfrmMain::ClearDeals() {
  lvDeals->clear();
  FShownWatch.clear();
  FSortColumn = -1;
  lvDeals->header()->setSortIndicator(-1, Qt::AscendingOrder);
  FLoadState = {};
  ShowLoadState();
}

void TfrmMain::LoadWatches(const std::filesystem::path& fileName) {
  FWatches.LoadWatches(fileName);
}

void TfrmMain::SaveWatches(const std::filesystem::path& fileName) {
  FWatches.SaveWatches(fileName);
}

void TfrmMain::LoadProxySettings() {
  simplerss::TProxySettings proxy = IdHTTP.Proxy();
  try {
    FProxyFile.Load(proxy);
  } catch (...) {
    IdHTTP.SetProxy(proxy);  // what was read before the failure stays applied
    throw;
  }
  IdHTTP.SetProxy(proxy);
}

void TfrmMain::SaveProxySettings() {
  if (FProxyEdited) {
    FProxyFile.Save(IdHTTP.Proxy());
  } else {
    FProxyFile.SaveAtExit(IdHTTP.Proxy());
  }
}

void TfrmMain::SetAutoStart(bool enable) {
  kestrel::SetAutoStart(enable,
                        AutoStartProgram(QCoreApplication::applicationFilePath().toStdString(),
                                         KESTREL_INSTALLED_PROGRAM),
                        FContext.StartArguments);
}

void TfrmMain::ToolButton6Click() {
  if (frmProxy->exec() != QDialog::Accepted) return;
  simplerss::TProxySettings proxy = IdHTTP.Proxy();
  try {
    FProxyEdited = true;
    FProxyFile.Apply(proxy, frmProxy->Entered());
  } catch (...) {
    IdHTTP.SetProxy(proxy);  // what was applied before the failure stays applied
    throw;
  }
  IdHTTP.SetProxy(proxy);
}

void TfrmMain::mnuAutoRunClick() {
  try {
    SetAutoStart(!AutoStartEnabled());
  } catch (...) {
    mnuAutoRun->setChecked(AutoStartEnabled());
    throw;
  }
  mnuAutoRun->setChecked(AutoStartEnabled());
}

// Window, idle and hint handlers -----------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* event) { FormClose(event); }

// Hidden to the tray or closed at the end: the place it had is kept for the next start.
void TfrmMain::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!event->spontaneous()) RunHandler([this] { SaveGeometry(); });
}

std::filesystem::path TfrmMain::SettingsFile() const { return ProxyFile(); }

// The kept place when there is one, fitted onto the screens there are now.
void TfrmMain::RestoreGeometry() {
  // A file that cannot be read is reported by the proxy settings' load, once.
  try {
    FSavedGeometry = LoadWindowGeometry(SettingsFile());
  } catch (const EIniReadError&) {
    return;
  }
  if (!FSavedGeometry) return;
  resize(std::max(FSavedGeometry->Width, kMinimumSize.width()),
         std::max(FSavedGeometry->Height, kMinimumSize.height()));
  move(FSavedGeometry->Left, FSavedGeometry->Top);
  FitOnScreen(*this);
}

// Writes the place only when it changed, so a settings file that cannot be written is said
// once per change, not at every hide.
void TfrmMain::SaveGeometry() {
  const TWindowGeometry now{x(), y(), width(), height()};
  if (FSavedGeometry == now) return;
  FSavedGeometry = now;
  SaveWindowGeometry(SettingsFile(), now);
}

// Closing only hides the window while the icon is in the tray. Without a tray, or once the
// program is quitting, the close goes through (without a tray it ends the program, which
// could not be reached any more otherwise).
void TfrmMain::FormClose(QCloseEvent* event) {
  if (FQuitting) {
    event->accept();
  } else if (FHasTray) {
    event->ignore();
    hide();
  } else {
    event->accept();
    CloseKestrel1Click();
  }
}

bool TfrmMain::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    ApplicationEvents1Hint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

// Runs each time the event queue has been emptied, so it only sets what changed.
void TfrmMain::ApplicationEvents1Idle() {
  if (FHint.isEmpty()) {
    const QString text = FHasTray ? kIdleStatusText : kIdleStatusTextWithoutTray;
    if (StatusBar1->currentMessage() != text) StatusBar1->showMessage(text);
  }
  ShowLoadState();
  const bool any = FWatches.Count() > 0;
  if (btnRefreshFeed->isEnabled() != any) btnRefreshFeed->setEnabled(any);
  if (btnRemoveFeed->isEnabled() != btnRefreshFeed->isEnabled()) {
    btnRemoveFeed->setEnabled(btnRefreshFeed->isEnabled());
  }
}

// The status bar draws its text left of the widgets it keeps at its right (the load state, the
// interval box) and cuts what does not fit: a window too narrow for the idle text beside them
// grows to fit it (the screen's edge still limits it).
bool TfrmMain::WidenForStatusText() {
  const QString idle = FHasTray ? kIdleStatusText : kIdleStatusTextWithoutTray;
  // The bar's margins, the spacing before each widget and its frame: measured under X11 with
  // the desktop's fonts, with room to spare.
  constexpr int kTextMargins = 48;
  // A text set on a widget of the bar (the load state of the first load) marks only the bar's
  // outer layout for a new size, not the inner one that holds the widgets, until the bar is
  // first laid out: activating it measures the inner one anew.
  if (QLayout* bar = StatusBar1->layout()) {
    bar->invalidate();
    bar->activate();
  }
  // The text and the widgets at the right, not the bar's own size hint, which holds the
  // message it shows and so would grow the window at each show.
  int needed = StatusBar1->fontMetrics().horizontalAdvance(idle) + kTextMargins;
  for (const QWidget* widget : StatusBar1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!widget->isHidden()) needed += widget->sizeHint().width();
  if (width() >= needed) return false;
  resize(needed, height());
  return true;
}

// Idle moments refresh it too: "Loaded at" gains the date once the day has changed. The window
// keeps its width: a text longer than the room the bar has is cut, its tooltip holds it.
void TfrmMain::ShowLoadState() {
  const QString text = ToQString(FLoadState.Text(std::time(nullptr)));
  if (lblLoadState->text() == text) return;
  lblLoadState->setText(text);
  lblLoadState->setToolTip(text);
}

void TfrmMain::ApplicationEvents1Hint(const QString& hint) {
  FHint = hint;
  StatusBar1->showMessage(hint);
}

// Commands ------------------------------------------------------------------------------

// Shown, restored when it was minimised, on its screen and in front.
void TfrmMain::ShowWatchWindow1Click() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  if (!FSavedGeometry) WidenForStatusText();  // a kept size is the user's
  FitOnScreen(*this);
  show();
  FitWhenFramed(*this);
  raise();
  activateWindow();
  RaiseOpenBox();  // a box the window waits for stays in front of it
}

void TfrmMain::ToolButton7Click() {
  FContext.Dialogs.ShowInformation(std::string(kVersionText) + " by " + kAuthorName);
}

// A missing help page is said: F1 must never do nothing without a word.
void TfrmMain::ViewKestrelHelp1Click() {
  std::error_code error;
  if (FContext.HelpFile.empty() || !std::filesystem::is_regular_file(FContext.HelpFile, error)) {
    FContext.Dialogs.ShowError(kHelpMissingText);
    return;
  }
  const std::string page = FContext.HelpFile.string();
  if (!FContext.Shell.Open(QUrl::fromLocalFile(QString::fromStdString(page)))) {
    FContext.Dialogs.ShowError(NoBrowserText(page));
  }
}

void TfrmMain::btnCheckForUpdateClick() { FContext.Dialogs.ShowInformation(kUpdateText); }

void TfrmMain::CloseKestrel1Click() {
  if (FQuitting) return;
  FQuitting = true;
  FContext.Dialogs.EndAll();
  // A failure is reported with those of the other files, by FormDestroy.
  if (isVisible()) {
    try {
      SaveGeometry();
    } catch (const std::exception& error) {
      FEndFailures.emplace_back(error.what());
    }
  }
  // A request in flight ends now, so the loop it blocks can return to the event loop.
  FRequests.CancelAll();
  FContext.Quit();
}

void TfrmMain::ToolButton1Click() {
  // The load's failure was reported at start; where that file went is said now.
  const auto tellSetAside = [this] {
    if (const std::optional<std::filesystem::path> aside = FWatches.TakeSetAside()) {
      FContext.Dialogs.ShowInformation(
          "\"" + WatchFile().string() + "\" could not be read at start, so it was renamed to \"" +
          aside->string() + "\"; the watches are now kept in a new \"" + kWatchFileName + "\".");
    }
  };
  try {
    FWatches.Add();
  } catch (...) {
    tellSetAside();
    throw;
  }
  tellSetAside();
}

void TfrmMain::btnRemoveFeedClick() {
  // The list moves on even when the file cannot be written; the failure is reported after.
  std::exception_ptr unwritten;
  try {
    FWatches.RemoveCurrent();
  } catch (const EFileError&) {
    unwritten = std::current_exception();
  }
  FollowCurrentWatch();
  if (unwritten) std::rethrow_exception(unwritten);
}

// After a removal the list shows the watch that is current now, and nothing once none is.
void TfrmMain::FollowCurrentWatch() {
  const int current = FWatches.ItemIndex();
  if (current < 0) {
    if (!FShownWatch.empty()) ClearDeals();
  } else if (FWatches.Items(current) != FShownWatch) {
    ShowWatch(current);
  }
}

void TfrmMain::cbFeedsChange() { FWatches.Pick(cbFeeds->currentIndex()); }

void TfrmMain::btnRefreshFeedClick() { FWatches.Refresh(); }

// Deal list ------------------------------------------------------------------------------

QString TfrmMain::RowLink(const QTreeWidgetItem* row) {
  return row->data(0, Qt::UserRole).toString();
}

// Links come from the service's feed: only web addresses go to the shell, so a feed cannot
// make the desktop open a local file or run a handler of another scheme.
void TfrmMain::OpenLink(const std::string& link) {
  // A box, not the status bar: the list's hint would replace a status message at once.
  if (!IsWebAddress(link)) {
    FContext.Dialogs.ShowError(link.empty()
                                   ? std::string("This offer has no address to open.")
                                   : "Not opened, not a web address: " + ElideCaption(link));
  } else if (!FContext.Shell.Open(QUrl(ToQString(link)))) {
    FContext.Dialogs.ShowError(NoBrowserText(ElideCaption(link)));
  }
}

void TfrmMain::lvDealsDblClick() {
  const QList<QTreeWidgetItem*> selected = lvDeals->selectedItems();
  if (!selected.isEmpty()) OpenLink(RowLink(selected.first()).toStdString());
}

void TfrmMain::lvDealsSortStart(int, bool& allow) { allow = true; }

// A header click: ascending at first, reversed by each further click on the same header.
// The header view moves its indicator on every click, so it is set back to the real order.
void TfrmMain::SortDeals(int column) {
  bool allow = true;
  lvDealsSortStart(column, allow);
  if (allow) {
    FSortOrder = column == FSortColumn && FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder;
    FSortColumn = column;
  }
  ApplySort();
}

// Sorts the rows by the order of the last header click; none before one.
void TfrmMain::ApplySort() {
  if (FSortColumn == 1) {
    SortDealsByPrice();
  } else if (FSortColumn >= 0) {
    lvDeals->sortItems(FSortColumn, FSortOrder);
  }
  lvDeals->header()->setSortIndicator(FSortColumn, FSortOrder);
}

// By amount, offers without a readable price last in both directions.
void TfrmMain::SortDealsByPrice() {
  std::vector<std::string> prices;
  prices.reserve(lvDeals->topLevelItemCount());
  for (int i = 0; i < lvDeals->topLevelItemCount(); ++i)
    prices.push_back(lvDeals->topLevelItem(i)->text(1).toStdString());
  std::vector<QTreeWidgetItem*> rows;
  while (lvDeals->topLevelItemCount() > 0) rows.push_back(lvDeals->takeTopLevelItem(0));
  for (const std::size_t i : PriceOrder(prices, FSortOrder == Qt::DescendingOrder))
    lvDeals->addTopLevelItem(rows[i]);
}

}  // namespace kestrel
