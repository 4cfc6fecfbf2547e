// TfrmMain's tray menu: its items, the Watches and Current Watch submenus rebuilt at every
// opening, and the accelerators of each level.
#include <QMenu>
#include <QTreeWidget>

#include "app/core/accelerators.h"
#include "app/core/autostart.h"
#include "app/core/menu_captions.h"
#include "app/main_window.h"

namespace kestrel {

namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kPlaceholderName = "placeholder";

// An offer's title ahead of its price: after right-to-left letters the digits of the price
// would take their direction ("45.00$ - <title> at 2 stores"); a left-to-right mark after
// such a title keeps the price as it reads.
QString BeforePrice(const QString& title) {
  for (const QChar c : title) {
    if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return title + QChar(0x200E);
  }
  return title;
}

}  // namespace

void TfrmMain::CreatePopupMenu() {
  FPopupMenu = std::make_unique<QMenu>();
  PopupMenu1 = FPopupMenu.get();
  PopupMenu1->setObjectName("PopupMenu1");
  ShowWatchWindow1 = PopupMenu1->addAction("Show Watch Window");
  ShowWatchWindow1->setObjectName("ShowWatchWindow1");
  PopupMenu1->setDefaultAction(ShowWatchWindow1);  // drawn bold; the double-click runs it
  PopupMenu1->addSeparator();
  AddWatch1 = PopupMenu1->addAction("Add &Watch\u2026");
  AddWatch1->setObjectName("AddWatch1");
  AddWatch1->setShortcut(QKeySequence("Ctrl+A"));
  mnuWatches = PopupMenu1->addMenu("Watches");
  mnuWatches->setObjectName("mnuWatches");
  mnuCurrentItems = PopupMenu1->addMenu(kCurrentWatchCaption);
  mnuCurrentItems->setObjectName("mnuCurrentItems");
  PopupMenu1->addSeparator();
  mnuAutoRun = PopupMenu1->addAction(kAutoStartCaption);
  mnuAutoRun->setCheckable(true);
  mnuAutoRun->setObjectName("mnuAutoRun");
  ViewKestrelHelp1 = PopupMenu1->addAction("&View Kestrel Help");
  ViewKestrelHelp1->setObjectName("ViewKestrelHelp1");
  ViewKestrelHelp1->setShortcut(QKeySequence(Qt::Key_F1));
  AboutKestrel1 = PopupMenu1->addAction("&About Kestrel");
  AboutKestrel1->setObjectName("AboutKestrel1");
  PopupMenu1->addSeparator();
  CloseKestrel1 = PopupMenu1->addAction("&Close Kestrel");
  CloseKestrel1->setObjectName("CloseKestrel1");
  // Long watches and offers are shortened in the menus; the tooltip holds the whole text.
  for (QMenu* menu : {mnuWatches, mnuCurrentItems}) menu->setToolTipsVisible(true);
  // The shortcuts shown in the menu also work while the window is active.
  addAction(AddWatch1);
  addAction(ViewKestrelHelp1);

  // Showing the window and ending the program work whatever is open.
  connect(ShowWatchWindow1, &QAction::triggered, this, [this] {
    if (!FQuitting) ShowWatchWindow1Click();
  });
  connect(CloseKestrel1, &QAction::triggered, this, &TfrmMain::CloseKestrel1Click);
  Connect(AddWatch1, &TfrmMain::ToolButton1Click);
  Connect(ViewKestrelHelp1, &TfrmMain::ViewKestrelHelp1Click);
  Connect(AboutKestrel1, &TfrmMain::ToolButton7Click);
  Connect(mnuAutoRun, &TfrmMain::mnuAutoRunClick);
  connect(PopupMenu1, &QMenu::aboutToShow, this,
          [this] { RunHandler([this] { PopupMenu1Popup(); }); });
}

// Rebuilds the Watches and Current Watch submenus and gives every level its accelerators.
// Watches and offers show "&" as written.
void TfrmMain::PopupMenu1Popup() {
  mnuAutoRun->setChecked(AutoStartEnabled());  // the desktop's settings may have changed it
  const int current = FWatches.ItemIndex();
  mnuCurrentItems->setTitle(current >= 0
                                ? ToQString(std::string(kCurrentWatchCaption) + ": \"" +
                                            ElideCaption(MenuText(FWatches.Items(current))) + "\"")
                                : QString(kCurrentWatchCaption));
  QStringList watches, watchCaptions;
  for (const std::string& watch : FWatches.Watches()) {
    watches << ToQString(watch);
    watchCaptions << ToQString(ElideCaption(MenuText(watch)));
  }
  FillSubmenu(mnuWatches, watchCaptions, watches, "(no watches)", &TfrmMain::WatchMenuItemClick);
  if (current >= 0 && current < kMaxSubmenuEntries) {
    QAction* entry = mnuWatches->actions()[current];
    entry->setCheckable(true);
    entry->setChecked(true);
  }
  // An offer's title is shortened, never its price (at most 30 characters).
  QStringList offers, offerCaptions;
  for (int i = 0; i < lvDeals->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvDeals->topLevelItem(i);
    const QString price = ToQString(MenuText(row->text(1).toStdString()));
    offers << BeforePrice(row->text(0)) + kOfferSeparator + row->text(1);
    offerCaptions << BeforePrice(ToQString(ElideCaption(MenuText(row->text(0).toStdString()),
                                                        kMaxOfferTitleLength))) +
                         kOfferSeparator + price;
  }
  FillSubmenu(mnuCurrentItems, offerCaptions, offers, "(no offers)", &TfrmMain::DealMenuItemClick);
  for (QMenu* level : {PopupMenu1, mnuWatches, mnuCurrentItems}) {
    std::vector<QAction*> items;
    std::vector<std::string> captions;
    for (QAction* item : level->actions()) {
      if (item->isSeparator() || item->objectName() == kPlaceholderName) continue;
      items.push_back(item);
      captions.push_back(item->text().toStdString());
    }
    AssignAccelerators(captions);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const QString caption = ToQString(captions[i]);
      if (items[i]->text() != caption) items[i]->setText(caption);
    }
  }
}

// One entry per caption, each remembering its position, with the whole text as its tooltip;
// past kMaxSubmenuEntries one entry leads to the window, which lists them all. Without any, the
// submenu holds one disabled entry saying so and is itself disabled: an empty submenu would
// open as a window of its own that never shows again.
void TfrmMain::FillSubmenu(QMenu* menu, const QStringList& captions, const QStringList& texts,
                           const char* empty, void (TfrmMain::*handler)(const QAction*)) {
  menu->clear();
  menu->menuAction()->setEnabled(!captions.isEmpty());
  if (captions.isEmpty()) {
    QAction* placeholder = menu->addAction(empty);
    placeholder->setObjectName(kPlaceholderName);
    placeholder->setEnabled(false);
    return;
  }
  for (int i = 0; i < captions.size(); ++i) {
    if (i == kMaxSubmenuEntries) {
      menu->addSeparator();
      Connect(menu->addAction(kMoreEntriesCaption), &TfrmMain::ShowWatchWindow1Click);
      return;
    }
    QAction* entry = menu->addAction(captions[i]);
    entry->setToolTip(texts[i]);
    entry->setData(i);
    connect(entry, &QAction::triggered, this, [this, entry, handler] {
      RunCommand([this, entry, handler] { (this->*handler)(entry); });
    });
  }
}

void TfrmMain::WatchMenuItemClick(const QAction* sender) { FWatches.Pick(sender->data().toInt()); }

void TfrmMain::DealMenuItemClick(const QAction* sender) {
  if (const QTreeWidgetItem* row = lvDeals->topLevelItem(sender->data().toInt())) {
    OpenLink(RowLink(row).toStdString());
  }
}

}  // namespace kestrel
