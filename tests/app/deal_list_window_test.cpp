// The main window's deal list on the offscreen platform against a real loopback service: rows,
// sorting, the double-click and the Current Watch submenu handing links to the shell, the one
// connection message, and requests replaced or ended while they wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTextLayout>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "app/core/watch_file.h"
#include "app/main_window.h"
#include "tests/app/window_test_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using testing::TFakeDialogs;
using testing::TFakeShell;
using testing::TFakeTray;

// An RSS answer with one item per {title, description, link}.
std::string Feed(const std::vector<std::array<std::string, 3>>& items) {
  std::string xml =
      "<rss version=\"2.0\"><channel><title>Deals</title><link>http://h/</link>"
      "<description>d</description>";
  for (const auto& [title, description, link] : items) {
    xml += "<item><title>" + title + "</title><description>" + description +
           "</description><link>" + link + "</link></item>";
  }
  return xml + "</channel></rss>";
}

const std::string kThreeOffers = Feed({
    {"Camera bag", "Prices from: $19.99 at 1 store", "http://h/offer/7"},
    {"Zoom lens", "Prices from: $299.00 at 4 stores", "http://h/offer/2"},
    {"Tripod", "Prices from: $45.00 at 2 stores", "file:///bin/sh"},
});
const std::string kFastOffers = Feed({{"Fast one", "Prices from: $1.00 at 1 store", "http://f"}});

QStringList Column(const QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

QString WithoutAccelerator(QString caption) { return caption.remove('&'); }

class DealListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // form_keyword "slow" is held back until Released; every other watch gets Answer.
    Server.Get("/export_feeds.php", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(Mutex);
        Keywords.push_back(req.get_param_value("form_keyword"));
      }
      if (req.get_param_value("form_keyword") == "slow") {
        Server.WaitUntil([this] { return Released.load(); });
        res.set_content(kThreeOffers, "application/rss+xml");
        return;
      }
      res.status = Status;
      if (Status == 302) res.set_header("Location", "/elsewhere");
      res.set_content(Answer, "application/rss+xml");
    });
    Server.Start();
  }
  void TearDown() override {
    Released = true;
    Form.reset();
    Server.Stop();
  }
  TfrmMain& Start(const std::string& watches) {
    Dir.Write("watch.dat", watches);
    Form = std::make_unique<TfrmMain>(TMainWindowContext{Dialogs, Shell, Tray, Dir.Path(),
                                                         Dir.File("Kestrel.html"),
                                                         [this] { ++QuitCalls; }, Server.Url("")});
    Form->FormCreate();
    Form->show();
    return *Form;
  }
  void ClickHeader(int column) {
    QHeaderView* header = testing::Part<QTreeWidget>(*Form, "lvDeals")->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  std::vector<std::string> TakenKeywords() {
    std::lock_guard lock(Mutex);
    return std::exchange(Keywords, {});
  }

  testing::TTempDir Dir;
  TFakeDialogs Dialogs;
  TFakeShell Shell;
  TFakeTray Tray;
  int QuitCalls = 0;
  std::mutex Mutex;
  std::vector<std::string> Keywords;
  std::atomic<bool> Released = false;
  int Status = 200;
  std::string Answer = kThreeOffers;
  testing::TLoopbackServer Server;
  std::unique_ptr<TfrmMain> Form;
};

TEST_F(DealListWindowTest, StartUpShowsTheFirstWatchsOffersAndTheSubmenuOpensTheirLinks) {
  TfrmMain& form = Start("zoom & bag\r\nother\r\n");
  EXPECT_EQ(TakenKeywords(), std::vector<std::string>{"zoom & bag"});
  EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 0),
            (QStringList{"Camera bag", "Zoom lens", "Tripod"}));
  EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 1),
            (QStringList{"$19.99 at 1 store", "$299.00 at 4 stores", "$45.00 at 2 stores"}));
  EXPECT_TRUE(Dialogs.Messages.empty());

  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  EXPECT_EQ(WithoutAccelerator(testing::Part<QMenu>(form, "mnuCurrentItems")->title()),
            "Current Watch: \"zoom  bag\"");  // the watch's own "&" marks an accelerator
  QStringList entries;
  for (const QAction* entry : testing::Part<QMenu>(form, "mnuCurrentItems")->actions()) {
    entries << WithoutAccelerator(entry->text());
  }
  EXPECT_EQ(entries, (QStringList{"Camera bag \u2014 $19.99 at 1 store",
                                  "Zoom lens \u2014 $299.00 at 4 stores",
                                  "Tripod \u2014 $45.00 at 2 stores"}));
  testing::Part<QMenu>(form, "mnuCurrentItems")->actions().at(1)->trigger();
  // The third link is no web address: the shell is not asked to open it.
  testing::Part<QMenu>(form, "mnuCurrentItems")->actions().at(2)->trigger();
  EXPECT_EQ(Shell.Opened, std::vector<QUrl>{QUrl("http://h/offer/2")});
}

// An empty submenu would open as a window that never shows again: it holds one disabled entry
// and is disabled itself until it has entries.
TEST_F(DealListWindowTest, EmptySubmenusAreDisabledSayWhyAndOpenOnceFilled) {
  TfrmMain& form = Start("");
  QMenu* watches = testing::Part<QMenu>(form, "mnuWatches");
  QMenu* offers = testing::Part<QMenu>(form, "mnuCurrentItems");
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  EXPECT_EQ(WithoutAccelerator(offers->title()), "Current Watch");
  for (const auto& [menu, entry] :
       {std::pair{watches, "(no watches)"}, std::pair{offers, "(no offers)"}}) {
    ASSERT_EQ(menu->actions().size(), 1) << entry;
    EXPECT_EQ(menu->actions()[0]->text(), entry);
    EXPECT_FALSE(menu->actions()[0]->isEnabled()) << entry;
    EXPECT_FALSE(menu->menuAction()->isEnabled()) << entry;
  }
  Dialogs.Answer = "camera";
  form.ToolButton1Click();
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  EXPECT_TRUE(watches->menuAction()->isEnabled());
  EXPECT_TRUE(offers->menuAction()->isEnabled());
  EXPECT_EQ(watches->actions().size(), 1);
  EXPECT_EQ(offers->actions().size(), 3);
  EXPECT_TRUE(offers->actions()[0]->isEnabled());
}

// Without a tray the window shows before the first load; the load state's text that comes
// with the load must not cut the idle text either (a desktop gives the label the room it asks
// for and cuts the text).
// Loads never widen the window: it has the room for the load state from its first showing.
TEST_F(DealListWindowTest, TheLoadStateComingAfterTheWindowShowedDoesNotCutTheIdleText) {
  Tray.IsAvailable = false;
  TfrmMain& form = Start("camera\r\nnothing\r\n");
  ASSERT_TRUE(form.isVisible());
  const int shownWidth = form.width();
  QLabel* state = testing::Part<QLabel>(form, "lblLoadState");
  ASSERT_TRUE(state->text().startsWith("Loaded at ")) << state->text().toStdString();
  const int advance =
      testing::Part<QStatusBar>(form, "StatusBar1")
          ->fontMetrics()
          .horizontalAdvance("Kestrel 0.10 \u2014 Closing this window ends Kestrel");
  EXPECT_LE(advance + state->sizeHint().width(), form.width());
  for (int i = 0; i < 3; ++i) form.btnRefreshFeedClick();
  Answer = Feed({});
  form.Watches().Pick(1);
  EXPECT_TRUE(state->text().startsWith("No offers found at ")) << state->text().toStdString();
  EXPECT_LE(advance + state->sizeHint().width(), form.width());
  EXPECT_EQ(form.width(), shownWidth);
}

// Whether the price part of an entry ("Title — $45.00 at 2 stores") is drawn as it reads: its
// "$" left of its first digit, and that left of " at".
bool PriceDrawnInOrder(const QString& entry) {
  QTextLayout layout(entry, QFont());
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  const int dollar = entry.lastIndexOf('$');
  const int at = entry.lastIndexOf(" at ");
  return line.cursorToX(dollar) < line.cursorToX(dollar + 1) &&
         line.cursorToX(dollar + 1) < line.cursorToX(at);
}

// A title in a right-to-left script, or ending in one, must not draw the price that follows
// it in its own direction ("45.00$ - <title> at 2 stores").
TEST_F(DealListWindowTest, TheSubmenuDrawsThePriceAfterARightToLeftTitleInOrder) {
  Answer = Feed({
      {"\u062D\u0627\u0645\u0644 \u062B\u0644\u0627\u062B\u064A", "Prices from: $45.00 at 2 stores",
       "http://h/1"},
      {"\u05D7\u05E6\u05D5\u05D1\u05D4", "Prices from: $45.00 at 2 stores", "http://h/2"},
      {"Tripod \u062D\u0627\u0645\u0644", "Prices from: $45.00 at 2 stores", "http://h/3"},
      {"Tripod", "Prices from: $45.00 at 2 stores", "http://h/4"},
  });
  TfrmMain& form = Start("tripod\r\n");
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  const QList<QAction*> entries = testing::Part<QMenu>(form, "mnuCurrentItems")->actions();
  ASSERT_EQ(entries.size(), 4);
  for (const QAction* entry : entries) {
    EXPECT_TRUE(PriceDrawnInOrder(WithoutAccelerator(entry->text())))
        << entry->text().toStdString();
    EXPECT_TRUE(PriceDrawnInOrder(entry->toolTip())) << entry->toolTip().toStdString();
  }
}

// By price means by amount ($19.99 < $45.00 < $299.00), not by text ("$299.00" < "$45.00").
TEST_F(DealListWindowTest, HeaderClicksSortByDescriptionAndByPriceAmount) {
  TfrmMain& form = Start("zoom\r\n");
  struct {
    int Column;
    QStringList Order;
    int IndicatorColumn;
    Qt::SortOrder Indicator;
  } const clicks[] = {
      {1, {"Camera bag", "Tripod", "Zoom lens"}, 1, Qt::AscendingOrder},
      {1, {"Zoom lens", "Tripod", "Camera bag"}, 1, Qt::DescendingOrder},
      {0, {"Camera bag", "Tripod", "Zoom lens"}, 0, Qt::AscendingOrder},
      {0, {"Zoom lens", "Tripod", "Camera bag"}, 0, Qt::DescendingOrder},
      {1, {"Camera bag", "Tripod", "Zoom lens"}, 1, Qt::AscendingOrder},
  };
  for (const auto& click : clicks) {
    ClickHeader(click.Column);
    EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 0), click.Order)
        << "column " << click.Column;
    EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->header()->sortIndicatorSection(),
              click.IndicatorColumn);
    if (click.IndicatorColumn >= 0) {
      EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->header()->sortIndicatorOrder(),
                click.Indicator);
    }
  }
}

// Refresh (the button or F5) shows the watch anew in the order the user chose; another watch
// starts unsorted.
TEST_F(DealListWindowTest, RefreshAndF5KeepTheSortAndAnotherWatchStartsUnsorted) {
  TfrmMain& form = Start("zoom\r\nbag\r\n");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTreeWidget* deals = testing::Part<QTreeWidget>(form, "lvDeals");
  ClickHeader(1);
  ClickHeader(1);
  const QStringList descending = {"Zoom lens", "Tripod", "Camera bag"};
  ASSERT_EQ(Column(deals, 0), descending);
  TakenKeywords();
  form.btnRefreshFeedClick();
  EXPECT_EQ(Column(deals, 0), descending);
  form.ApplicationEvents1Idle();  // enables the button, as the first idle moment does
  QApplication::setActiveWindow(&form);
  QTest::keyClick(&form, Qt::Key_F5);
  EXPECT_EQ(TakenKeywords(), (std::vector<std::string>{"zoom", "zoom"}));
  EXPECT_EQ(Column(deals, 0), descending);
  EXPECT_EQ(deals->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(deals->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  form.Watches().Pick(1);
  EXPECT_EQ(Column(deals, 0), (QStringList{"Camera bag", "Zoom lens", "Tripod"}));
}

// After Remove the list and the tray menu show the watch that is current now; after the last,
// nothing.
TEST_F(DealListWindowTest, TheListFollowsTheCurrentWatchAndEmptiesWithTheLast) {
  TfrmMain& form = Start("phone\r\ncamera\r\n");
  form.Watches().Pick(1);
  Answer = Feed({{"Galaxa Phone", "Prices from: $799.00 at 3 stores", "http://h/p"}});
  form.btnRemoveFeedClick();
  EXPECT_EQ(form.ShownWatch(), "phone");
  EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 0), QStringList{"Galaxa Phone"});
  form.btnRemoveFeedClick();
  EXPECT_EQ(form.ShownWatch(), "");
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItemCount(), 0);
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  QMenu* offers = testing::Part<QMenu>(form, "mnuCurrentItems");
  EXPECT_EQ(WithoutAccelerator(offers->title()), "Current Watch");
  ASSERT_EQ(offers->actions().size(), 1);
  EXPECT_EQ(offers->actions()[0]->text(), "(no offers)");
  EXPECT_EQ(testing::Part<QLabel>(form, "lblLoadState")->text(), "");
}

// A removal the file cannot take (a folder stands at its name) still moves the list on to the
// watch that is current now; the failure follows.
TEST_F(DealListWindowTest, TheListFollowsARemovalThatCannotBeWritten) {
  TfrmMain& form = Start("phone\r\ncamera\r\n");
  form.Watches().Pick(1);
  std::filesystem::remove(Dir.File("watch.dat"));
  std::filesystem::create_directories(Dir.File("watch.dat") / "held");
  Answer = Feed({{"Galaxa Phone", "Prices from: $799.00 at 3 stores", "http://h/p"}});
  EXPECT_THROW(form.btnRemoveFeedClick(), EFileError);
  EXPECT_EQ(form.ShownWatch(), "phone");
  EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 0), QStringList{"Galaxa Phone"});
}

// "&" in a watch or an offer shows as written in the tray menu.
TEST_F(DealListWindowTest, AnAmpersandShowsInTheTrayMenu) {
  Answer = Feed({{"AT&T Phone", "Prices from: $9.00 at 1 store", "http://h/att"}});
  TfrmMain& form = Start("AT&T phone\r\n");
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  QMenu* offers = testing::Part<QMenu>(form, "mnuCurrentItems");
  EXPECT_EQ(offers->title(), "C&urrent Watch: \"AT&&T phone\"");
  EXPECT_EQ(offers->actions()[0]->text(), "&AT&&T Phone \u2014 $9.00 at 1 store");
  EXPECT_EQ(testing::Part<QMenu>(form, "mnuWatches")->actions()[0]->text(), "&AT&&T phone");
}

TEST_F(DealListWindowTest, DoubleClickOpensTheRowUnderItsLink) {
  TfrmMain& form = Start("zoom\r\n");
  QWidget* viewport = testing::Part<QTreeWidget>(form, "lvDeals")->viewport();
  // Below the last row nothing is selected and nothing opens.
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 3));
  EXPECT_TRUE(Shell.Opened.empty());
  const QRect second =
      testing::Part<QTreeWidget>(form, "lvDeals")
          ->visualItemRect(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItem(1));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, second.center());
  EXPECT_EQ(Shell.Opened, std::vector<QUrl>{QUrl("http://h/offer/2")});
  // QTest leaves the button of a double-click down; later tests need it up.
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, second.center());
}

TEST_F(DealListWindowTest, EachFailureShowsWhatHappenedOnce) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(testing::UnusedLoopbackPort());
  const std::string at = "The price-comparison service at " + Server.Url("");
  struct {
    const char* Name;
    int Status;
    std::string Answer;
    std::string Message;
  } const cases[] = {
      {"refused port", 0, kThreeOffers,
       "Error connecting to the Internet. Please check your Internet connection.\n\nCannot "
       "connect to 127.0.0.1 port " +
           refused.substr(refused.rfind(':') + 1) + ": Connection refused"},
      {"500", 500, kThreeOffers, at + " answered: 500 Internal Server Error"},
      {"400", 400, kThreeOffers, at + " answered: 400 Bad Request"},
      // Followed: the address it points to is not served.
      {"redirect", 302, kThreeOffers, at + " answered: 404 Not Found"},
      {"not a feed", 200, "<html><body/></html>", at + " sent a web page, not a feed."},
  };
  for (const auto& c : cases) {
    Status = c.Status == 0 ? 200 : c.Status;
    Answer = c.Answer;
    Form.reset();
    Dialogs.Messages.clear();
    Dialogs.Errors.clear();
    Dir.Write("watch.dat", "camera\r\n");
    Form = std::make_unique<TfrmMain>(
        TMainWindowContext{Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html"),
                           [this] { ++QuitCalls; }, c.Status == 0 ? refused : Server.Url("")});
    Form->FormCreate();
    // The connection message in the plain box, any other failure in the error box.
    const bool connection = c.Status == 0;
    EXPECT_EQ(connection ? Dialogs.Messages : Dialogs.Errors, std::vector<std::string>{c.Message})
        << c.Name;
    EXPECT_TRUE((connection ? Dialogs.Errors : Dialogs.Messages).empty()) << c.Name;
    EXPECT_EQ(testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItemCount(), 0) << c.Name;
    EXPECT_EQ(testing::Part<QLabel>(*Form, "lblLoadState")->text(), "")
        << "nothing was loaded yet: " << c.Name;
  }
}

TEST_F(DealListWindowTest, RowsAreOneLineWithTheirWholeTextInTheTooltip) {
  const std::string longTitle = "Camera bag for travel, waterproof, with two lenses and a strap";
  Answer = Feed({{"\n  " + longTitle + "\n", "Prices from: $1,096.00 at 12 stores", "http://h/1"}});
  TfrmMain& form = Start("bag\r\n");
  ASSERT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItem(0);
  EXPECT_EQ(row->text(0).toStdString(), longTitle);
  EXPECT_EQ(row->toolTip(0).toStdString(), longTitle);
  EXPECT_EQ(row->text(1), "$1,096.00 at 12 stores");
  EXPECT_EQ(row->toolTip(1), "$1,096.00 at 12 stores");
  // The price column is as wide as its text needs.
  const int needed =
      testing::Part<QTreeWidget>(form, "lvDeals")->fontMetrics().horizontalAdvance(row->text(1));
  EXPECT_GE(testing::Part<QTreeWidget>(form, "lvDeals")->columnWidth(1), needed);
}

TEST_F(DealListWindowTest, TheStatusBarSaysLoadingDuringARequestAndWhenItLoadedAfter) {
  TfrmMain& form = Start("fast\r\nslow\r\n");
  EXPECT_TRUE(testing::Part<QLabel>(form, "lblLoadState")->text().startsWith("Loaded at "))
      << testing::Part<QLabel>(form, "lblLoadState")->text().toStdString();
  QString during;
  QTimer::singleShot(100, &form, [&] {
    during = testing::Part<QLabel>(form, "lblLoadState")->text();
    Released = true;
  });
  form.Watches().Pick(1);
  EXPECT_EQ(during, QString::fromUtf8("Loading\u2026"));
  EXPECT_EQ(testing::Part<QLabel>(form, "lblLoadState")->text(),
            "Loaded at " + QTime::currentTime().toString("HH:mm"));  // may fail at a minute's turn
}

TEST_F(DealListWindowTest, LinksAreTrimmedAndResolvedAndARefusedOneIsSaid) {
  Answer = Feed({{"Spaced", "Prices from: $1.00 at 1 store", "\n    http://h/offer/1\n  "},
                 {"Relative", "Prices from: $2.00 at 1 store", "/offer/2"},
                 {"Script", "Prices from: $3.00 at 1 store", "javascript:alert(1)"}});
  TfrmMain& form = Start("x\r\n");
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  for (QAction* entry : testing::Part<QMenu>(form, "mnuCurrentItems")->actions()) entry->trigger();
  EXPECT_EQ(Shell.Opened,
            (std::vector<QUrl>{QUrl("http://h/offer/1"),
                               QUrl(QString::fromStdString(Server.Url("/offer/2")))}));
  // In a box: the list's hint would replace a status-bar message before it could be read.
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{"Not opened, not a web address: javascript:alert(1)"});
  testing::Part<QTreeWidget>(form, "lvDeals")
      ->setCurrentItem(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItem(2));
  form.lvDealsDblClick();
  EXPECT_EQ(Dialogs.Errors.size(), 2u);
  EXPECT_EQ(Shell.Opened.size(), 2u);
}

// A desktop without a web browser: the double-click says so instead of doing nothing.
TEST_F(DealListWindowTest, WithoutABrowserTheDoubleClickSaysSo) {
  TfrmMain& form = Start("x\r\n");
  Shell.Opens = false;
  QTreeWidget* deals = testing::Part<QTreeWidget>(form, "lvDeals");
  deals->setCurrentItem(deals->topLevelItem(0));
  form.lvDealsDblClick();
  EXPECT_EQ(Shell.Opened, std::vector<QUrl>{QUrl("http://h/offer/7")});
  EXPECT_EQ(Dialogs.Errors, std::vector<std::string>{
                                "No web browser could be started to open http://h/offer/7. Set a "
                                "default web browser in the settings of your desktop."});
}

TEST_F(DealListWindowTest, EnterOnASelectedRowOpensItsOffer) {
  TfrmMain& form = Start("zoom\r\n");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  testing::Part<QTreeWidget>(form, "lvDeals")->setFocus();
  testing::Part<QTreeWidget>(form, "lvDeals")
      ->setCurrentItem(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItem(1));
  QTest::keyClick(testing::Part<QTreeWidget>(form, "lvDeals"), Qt::Key_Return);
  QTest::keyClick(testing::Part<QTreeWidget>(form, "lvDeals"), Qt::Key_Enter);
  EXPECT_EQ(Shell.Opened, (std::vector<QUrl>(2, QUrl("http://h/offer/2"))));
}

TEST_F(DealListWindowTest, LongEntriesAreShortenedAndABigFeedsSubmenuCapped) {
  std::vector<std::array<std::string, 3>> items;
  for (int i = 0; i < 10000; ++i) {
    items.push_back({"Offer " + std::to_string(i) + std::string(100, 'x'),
                     "Prices from: $1.00 at 1 store", "http://h/" + std::to_string(i)});
  }
  Answer = Feed(items);
  const std::string longWatch(200, 'w');
  TfrmMain& form = Start(longWatch + "\r\n");
  ASSERT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItemCount(), 10000);
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  const QList<QAction*> entries = testing::Part<QMenu>(form, "mnuCurrentItems")->actions();
  ASSERT_EQ(entries.size(), 27);  // 25 offers, a separator, the way to the window
  EXPECT_EQ(WithoutAccelerator(entries.last()->text()), "More in the Watch Window");
  for (int i = 0; i < 25; ++i) {
    // The title is shortened to 40 characters, the price text stays whole.
    EXPECT_LE(entries[i]->text().size(), 40 + 1 + 19) << i;  // and an accelerator mark
    EXPECT_TRUE(WithoutAccelerator(entries[i]->text()).endsWith(" \u2014 $1.00 at 1 store")) << i;
    EXPECT_TRUE(entries[i]->toolTip().startsWith("Offer " + QString::number(i) + "xxx")) << i;
    EXPECT_TRUE(entries[i]->toolTip().endsWith(QString(100, 'x') + " \u2014 $1.00 at 1 store"))
        << i;
  }
  EXPECT_LE(testing::Part<QMenu>(form, "mnuWatches")->actions().first()->text().size(), 61);
  EXPECT_EQ(testing::Part<QMenu>(form, "mnuWatches")->actions().first()->toolTip().toStdString(),
            longWatch);
  EXPECT_LE(testing::Part<QMenu>(form, "mnuCurrentItems")->title().size(), 85);
  form.hide();
  entries.last()->trigger();
  EXPECT_TRUE(form.isVisible());
}

TEST_F(DealListWindowTest, ASecondWatchDuringASlowAnswerReplacesIt) {
  TfrmMain& form = Start("fast\r\nslow\r\n");
  Answer = kFastOffers;
  // While "slow" waits for its answer, the user picks "fast".
  QTimer::singleShot(0, &form, [&form] { form.Watches().Pick(0); });
  form.Watches().Pick(1);
  // The newer watch runs once the cancelled request has unwound (the wait below).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return testing::Part<QTreeWidget>(form, "lvDeals")->topLevelItemCount() > 0; }));
  EXPECT_EQ(Column(testing::Part<QTreeWidget>(form, "lvDeals"), 0), QStringList{"Fast one"});
  EXPECT_EQ(TakenKeywords(), (std::vector<std::string>{"fast", "slow", "fast"}));
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_EQ(form.Watches().ItemIndex(), 0);
}

TEST_F(DealListWindowTest, CloseKestrelDuringARequestEndsItWithoutAMessage) {
  Dir.Write("watch.dat", "slow\r\n");
  Form = std::make_unique<TfrmMain>(TMainWindowContext{Dialogs, Shell, Tray, Dir.Path(),
                                                       Dir.File("Kestrel.html"),
                                                       [this] { ++QuitCalls; }, Server.Url("")});
  QTimer::singleShot(0, Form.get(),
                     [this] { testing::Part<QAction>(*Form, "CloseKestrel1")->trigger(); });
  Form->FormCreate();  // returns once the request is cancelled, not when "slow" is answered
  EXPECT_EQ(QuitCalls, 1);
  EXPECT_TRUE(Form->Quitting());
  EXPECT_EQ(testing::Part<QTreeWidget>(*Form, "lvDeals")->topLevelItemCount(), 0);
  EXPECT_TRUE(Dialogs.Messages.empty());
  EXPECT_TRUE(Dialogs.Errors.empty());
}

}  // namespace
}  // namespace kestrel
