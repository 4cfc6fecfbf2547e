// TfrmMain on the offscreen platform: start-up and shut-down with their files, the tray icon
// and menu, closing to the tray, the idle and hint handlers and the commands.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "tests/app/window_test_support.h"
#include "tests/support/temp_dir.h"

// Readable failure output for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TFakeDialogs;
using testing::TFakeShell;
using testing::TFakeTray;
using testing::TTestForm;

// Separators come back as "-", so a comparison with the whole list also checks how the entries are
// grouped. A submenu counts as one entry under its title; its own entries are not visited.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    captions << (action->isSeparator() ? QString("-") : action->text());
  }
  return captions;
}

// Google Test builds a new fixture for every test, so folder, fakes and counter start fresh each
// time. Within one test they outlive the window: a second Start() finds the files the first window
// left in Dir.
class MainWindowTest : public ::testing::Test {
 protected:
  // Creates the window and runs its creation handler, as the program entry does.
  TTestForm& Start() {
    // The new window is built before the assignment destroys an old one. A test that starts twice
    // therefore calls Form.reset() in between, so that two windows never share the fakes and the
    // folder.
    Form = std::make_unique<TTestForm>(TMainWindowContext{
        Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html"), [this] { ++QuitCalls; }});
    // Start() reads what is in Dir at this moment, so a test writes its watch.dat and sets flags
    // such as Tray.IsAvailable before calling it.
    Form->FormCreate();
    return *Form;
  }
  // Runs the event loop until it has emptied its queue and is about to wait: the moment the
  // window's idle handler runs.
  static void Idle() {
    // The quit is queued, not direct: it is posted as an event, so the other slots of aboutToBlock
    // run first whatever the order of connection, and the posted event wakes the dispatcher from
    // the wait it was about to begin.
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, &QEventLoop::quit, Qt::QueuedConnection);
    // A timer of this scope, not QTimer::singleShot: waits call this many thousand times, and
    // every single-shot timer would stay registered until it fired.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A guard for a queue that does not empty: the loop then ends after 5 seconds. The caller is
    // not told which of the two ended it, so a test checks the state it wants afterwards.
    limit.start(5000);
    loop.exec();
  }
  // Runs the event loop, idle moments included, until done() holds or 5 seconds passed.
  static bool WaitUntil(const std::function<bool()>& done) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running any event. The clock is read between idle moments, and one Idle() may itself last 5
    // seconds: a wait entered at 4.9 seconds can end near 10.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.hasExpired(5000)) return false;
      Idle();
    }
    return true;
  }
  // Emitting the signal runs the handlers that prepare the menu without opening a popup on the
  // screen.
  void OpenTrayMenu() { emit testing::Part<QMenu>(*Form, "PopupMenu1")->aboutToShow(); }

  testing::TTempDir Dir;
  TFakeDialogs Dialogs;
  TFakeShell Shell;
  TFakeTray Tray;
  // The window's quit callback counts here instead of ending the application, so a test can see
  // that quitting was asked for and go on.
  int QuitCalls = 0;
  // Declared last and so destroyed first: the window goes while the fakes, the folder and the
  // counter its callback writes to still exist.
  std::unique_ptr<TTestForm> Form;
};

TEST_F(MainWindowTest, LayoutHasTheFormsSizeControlsHintsAndPictures) {
  TTestForm& form = Start();
  EXPECT_EQ(form.windowTitle(), "Kestrel");
  EXPECT_EQ(form.size(), QSize(335, 320));
  EXPECT_LT(form.minimumSize().height(), 320) << "the window can be resized";
  EXPECT_GT(form.maximumSize().width(), 335) << "the window can be resized";
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(testing::Part<QAction>(form, "btnRefreshFeed")->shortcut(), QKeySequence(Qt::Key_F5));
  const std::vector<std::pair<QAction*, QString>> buttons = {
      {testing::Part<QAction>(form, "ToolButton1"), "Add Watch\u2026"},
      {testing::Part<QAction>(form, "btnRemoveFeed"), "Remove Current Watch\u2026"},
      {testing::Part<QAction>(form, "btnRefreshFeed"), "Refresh Current Watch"},
      {testing::Part<QAction>(form, "ToolButton6"), "Proxy Settings\u2026"},
      {testing::Part<QAction>(form, "btnCheckForUpdate"), "Check for Updates"},
      {testing::Part<QAction>(form, "ToolButton9"), "About Kestrel"}};
  // The tooltip carries the key and the status tip does not. For btnRefreshFeed with F5 the
  // tooltip must be "Refresh Current Watch (F5)" and the status tip "Refresh Current Watch"; a
  // button without a key has the same text in both.
  for (const auto& [button, hint] : buttons) {
    // A button with a key says it in its tooltip.
    EXPECT_EQ(button->toolTip(), button->shortcut().isEmpty()
                                     ? hint
                                     : hint + " (" + button->shortcut().toString() + ")");
    EXPECT_EQ(button->statusTip(), hint);
    // Drawing the SVG picture needs the Qt SVG plugins: a null pixmap shows they are missing.
    EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << hint.toStdString();
  }
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->width(), 145);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->toolTip(), "Displays the current watch");
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->headerItem()->text(0), "Item Description");
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->headerItem()->text(1), "Price");
  // The description takes the room the price leaves; the price text is never cut.
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->header()->sectionResizeMode(0),
            QHeaderView::Stretch);
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->header()->sectionResizeMode(1),
            QHeaderView::ResizeToContents);
  EXPECT_EQ(testing::Part<QTreeWidget>(form, "lvDeals")->toolTip(),
            "Double-click to see item in your browser");
  EXPECT_EQ(testing::Part<QStatusBar>(form, "StatusBar1")->height(), 26);
}

TEST_F(MainWindowTest, TrayMenuHoldsEveryItemWithItsShortcutAndABoldDefault) {
  TTestForm& form = Start();
  EXPECT_TRUE(Tray.Shown);
  EXPECT_EQ(Tray.Hint, "Kestrel 0.10");
  EXPECT_EQ(Tray.Menu, testing::Part<QMenu>(form, "PopupMenu1"));
  // These are the captions before the first opening, so this check has to stand before
  // OpenTrayMenu(), which changes them.
  EXPECT_EQ(Captions(testing::Part<QMenu>(form, "PopupMenu1")),
            QStringList({"Show Watch Window", "-", "Add &Watch\u2026", "Watches", "Current Watch",
                         "-", "Start Kestrel at Login", "&View Kestrel Help", "&About Kestrel", "-",
                         "&Close Kestrel"}));
  EXPECT_EQ(testing::Part<QMenu>(form, "PopupMenu1")->defaultAction(),
            testing::Part<QAction>(form, "ShowWatchWindow1"));
  EXPECT_EQ(testing::Part<QAction>(form, "AddWatch1")->shortcut(), QKeySequence("Ctrl+A"));
  EXPECT_EQ(testing::Part<QAction>(form, "ViewKestrelHelp1")->shortcut(), QKeySequence(Qt::Key_F1));
  OpenTrayMenu();
  // Opening gives the captions their accelerators: "Watches" becomes "Wa&tches", "Start" becomes
  // "Sta&rt". The marked letters S, W, T, U, R, V, A and C are all different, so a new entry needs
  // a letter not yet taken.
  EXPECT_EQ(Captions(testing::Part<QMenu>(form, "PopupMenu1")),
            QStringList({"&Show Watch Window", "-", "Add &Watch\u2026", "Wa&tches",
                         "C&urrent Watch", "-", "Sta&rt Kestrel at Login", "&View Kestrel Help",
                         "&About Kestrel", "-", "&Close Kestrel"}));
}

TEST_F(MainWindowTest, StartWithoutWatchFileFetchesNothingAndDisablesRefreshAndRemove) {
  TTestForm& form = Start();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 0);
  EXPECT_TRUE(form.Shown.empty());
  // The buttons' enabled state and the status text are set by the idle handler, so an idle moment
  // has to pass before they are read.
  Idle();
  EXPECT_FALSE(testing::Part<QAction>(form, "btnRefreshFeed")->isEnabled());
  EXPECT_FALSE(testing::Part<QAction>(form, "btnRemoveFeed")->isEnabled());
  EXPECT_EQ(testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage(),
            "Kestrel 0.10 \u2014 Closing this window keeps Kestrel in the tray");
}

TEST_F(MainWindowTest, StartWithWatchesShowsTheFirstWhileTheWindowIsHidden) {
  // The lines end in a bare line feed and the last has no line end, unlike the "\r\n" files the
  // program writes; both watches must still be read.
  Dir.Write("watch.dat", "digital camera\nlaptop");
  TTestForm& form = Start();
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 2);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->itemText(1), "laptop");
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->currentIndex(), 0);
  // Shown lists the indexes of the watches the window was told to show, in order. One entry, 0,
  // means the first watch was shown once, although the window itself is hidden.
  EXPECT_EQ(form.Shown, std::vector<int>{0});
  Idle();
  EXPECT_TRUE(testing::Part<QAction>(form, "btnRefreshFeed")->isEnabled());
  EXPECT_TRUE(testing::Part<QAction>(form, "btnRemoveFeed")->isEnabled());
}

// A 186-character watch is shortened wherever it is shown, and stays whole in the list.
TEST_F(MainWindowTest, ALongWatchIsShortenedInTheDropDownAndTheTrayMenu) {
  // The first part is 15 characters long, so the name has 15 + 171 = 186.
  const std::string name = "Extremely long " + std::string(171, 'w');
  Dir.Write("watch.dat", name + "\r\n");
  TTestForm& form = Start();
  // The shortened form keeps 15 + 44 = 59 characters and adds the ellipsis, 60 in all.
  const QString shortened =
      QString::fromStdString("Extremely long " + std::string(44, 'w')) + QChar(0x2026);
  ASSERT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 1);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->itemText(0), shortened);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")
                ->itemData(0, Qt::ToolTipRole)
                .toString()
                .toStdString(),
            name);
  emit testing::Part<QMenu>(form, "PopupMenu1")->aboutToShow();
  // The accelerator mark comes on top of the 60 characters: the name is shortened first and the
  // "&" put before it.
  EXPECT_EQ(testing::Part<QMenu>(form, "mnuWatches")->actions()[0]->text(), "&" + shortened);
  EXPECT_EQ(testing::Part<QMenu>(form, "mnuCurrentItems")->title(),
            "C&urrent Watch: \"" + shortened + "\"");
  EXPECT_EQ(form.Watches().Items(0), name);
}

// The idle text is drawn left of the widgets kept at the status bar's right, and cut there.
// The program adds the interval box before the first load sets the load state's text, the
// other order is a text set before the box: in both the window widens at its first showing.
TEST_F(MainWindowTest, TheIdleTextIsNotCutByTheStatusBarsOtherWidgets) {
  for (const bool textFirst : {true, false}) {
    SCOPED_TRACE(textFirst ? "text before the box" : "box before the text");
    TTestForm& form = Start();
    if (textFirst) testing::Part<QLabel>(form, "lblLoadState")->setText("Last loaded at 12:00");
    // The status bar is the parent, so the box is destroyed together with the window at the end of
    // the turn.
    auto* interval = new QSpinBox(
        testing::Part<QStatusBar>(form, "StatusBar1"));  // as background watching adds it
    interval->setSuffix(" min");
    interval->setRange(1, 10080);
    testing::Part<QStatusBar>(form, "StatusBar1")->addPermanentWidget(interval);
    if (!textFirst) testing::Part<QLabel>(form, "lblLoadState")->setText("Last loaded at 12:00");
    // Both widgets are in the bar before this first showing, because that is when the window
    // widens to make room for them.
    form.ShowWatchWindow1Click();
    // A desktop gives the widgets at the right the room they ask for, and cuts the text.
    const QString idle = "Kestrel 0.10 \u2014 Closing this window keeps Kestrel in the tray";
    // The width the text needs in pixels, in the font of the status bar itself.
    const int advance =
        testing::Part<QStatusBar>(form, "StatusBar1")->fontMetrics().horizontalAdvance(idle);
    // This sum uses the widths the widgets ask for, not those they were given, so it also fails
    // where the layout squeezed them to make the text fit.
    EXPECT_LE(advance + testing::Part<QLabel>(form, "lblLoadState")->sizeHint().width() +
                  interval->sizeHint().width(),
              form.width());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Idle();
    EXPECT_EQ(testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage(), idle);
    // Starts at the bar's full width and shrinks to the leftmost edge of the two widgets,
    // whichever stands first. With a bar 400 wide and left edges at 250 and 330, the text has 250
    // pixels.
    int right = testing::Part<QStatusBar>(form, "StatusBar1")->width();
    for (const QWidget* widget :
         {static_cast<QWidget*>(testing::Part<QLabel>(form, "lblLoadState")),
          static_cast<QWidget*>(interval)}) {
      right = std::min(right, widget->geometry().left());
    }
    EXPECT_LE(advance + 8, right) << "window " << form.width() << " wide";
    // Ends this window and its interval box, so the next turn adds its widgets in the other order
    // to a fresh status bar.
    Form.reset();
  }
}

TEST_F(MainWindowTest, ClosingHidesToTheTrayAndTheDoubleClickShowsAgain) {
  TTestForm& form = Start();
  // Stops the test here if the window gave the tray no callback, since the next line calls it.
  ASSERT_TRUE(Tray.DoubleClick);
  Tray.DoubleClick();
  EXPECT_TRUE(form.isVisible());
  // QWidget::close() returns false when the close event is refused. The window refuses it and
  // hides itself instead, which is why no quit is counted.
  EXPECT_FALSE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(QuitCalls, 0);
  Tray.DoubleClick();
  EXPECT_TRUE(form.isVisible());
}

TEST_F(MainWindowTest, WithoutATrayTheWindowShowsAtStartAndClosingItEndsTheProgram) {
  Tray.IsAvailable = false;
  TTestForm& form = Start();
  EXPECT_FALSE(Tray.Shown);
  EXPECT_TRUE(form.isVisible());
  Idle();
  EXPECT_EQ(testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage(),
            "Kestrel 0.10 \u2014 Closing this window ends Kestrel");
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(form.Quitting());
  // The event loop runs while waiting, so the quit call need not come from within close().
  EXPECT_TRUE(WaitUntil([&] { return QuitCalls == 1; }));
}

TEST_F(MainWindowTest, ATrayThatComesLaterGetsTheIconAndTheWindowStays) {
  Tray.IsAvailable = false;
  TTestForm& form = Start();
  Tray.IsAvailable = true;  // the panel has started
  // The test sets the flag and then just runs the event loop, so the window has to find out from
  // there, within 5 seconds, that a tray has come.
  EXPECT_TRUE(WaitUntil([&] { return Tray.Shown; }));
  EXPECT_EQ(Tray.Menu, testing::Part<QMenu>(form, "PopupMenu1"));
  EXPECT_TRUE(form.isVisible());
  // The closing hint depends on the tray too. It is waited for separately because the text may
  // change at a later idle moment than the icon.
  EXPECT_TRUE(WaitUntil([&] {
    return testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage() ==
           "Kestrel 0.10 \u2014 Closing this window keeps Kestrel in the tray";
  }));
  EXPECT_FALSE(form.close()) << "with a tray, closing hides";
  EXPECT_EQ(QuitCalls, 0);
}

TEST_F(MainWindowTest, ShowingTheWindowRestoresItWhenMinimised) {
  TTestForm& form = Start();
  form.ShowWatchWindow1Click();
  form.showMinimized();
  // Makes sure the platform reports a minimised window at all; without that the checks in the loop
  // would pass with nothing restored.
  ASSERT_TRUE(form.isMinimized());
  // Three ways to the same result. They are held as std::function because every lambda has a type
  // of its own.
  for (const auto& show : std::vector<std::function<void()>>{
           [&] { Tray.DoubleClick(); },
           [&] { testing::Part<QAction>(form, "ShowWatchWindow1")->trigger(); },
           [&] { form.ShowWatchWindow1Click(); }}) {  // what a second launch runs
    // Minimised anew for every way, as the one before has just restored the window.
    form.showMinimized();
    show();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(MainWindowTest, ShownTheWindowLiesOnItsScreen) {
  TTestForm& form = Start();
  form.ShowWatchWindow1Click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect area = form.screen()->availableGeometry();
  // The frame geometry includes the title bar and borders and the available area leaves out
  // panels, so the whole window must be in reach, not just its contents.
  EXPECT_TRUE(area.contains(form.frameGeometry()))
      << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
      << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " in " << area.x()
      << "," << area.y() << " " << area.width() << "x" << area.height();
}

TEST_F(MainWindowTest, EveryToolBarButtonIsReachedWithTab) {
  TTestForm& form = Start();
  form.ShowWatchWindow1Click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QStringList reached;
  QWidget* widget = testing::Part<QToolBar>(form, "ToolBar1")
                        ->widgetForAction(testing::Part<QAction>(form, "ToolButton1"));
  // The focus chain is a ring, so the walk is bounded by 12 steps from the first button. A tool
  // bar that grows may need a higher bound before its last buttons are reached.
  for (int i = 0; i < 12 && widget != nullptr; ++i, widget = widget->nextInFocusChain()) {
    // The focus policy is read, not the enabled state, so a button that is disabled for want of a
    // watch still counts.
    if (widget->focusPolicy() & Qt::TabFocus) reached << widget->toolTip();
  }
  // Buttons and actions are matched by tooltip, which a tool button takes from its action.
  // Separators and entries without a tooltip have nothing to match by and are passed over.
  for (const QAction* action : testing::Part<QToolBar>(form, "ToolBar1")->actions()) {
    if (!action->isSeparator() && !action->toolTip().isEmpty()) {
      EXPECT_TRUE(reached.contains(action->toolTip())) << action->toolTip().toStdString();
    }
  }
}

TEST_F(MainWindowTest, CloseKestrelQuitsAndTheDestructionWritesBothFiles) {
  TTestForm& form = Start();
  form.ShowWatchWindow1Click();
  testing::Part<QAction>(form, "CloseKestrel1")->trigger();
  // Here the quit call comes within trigger() itself; no event loop runs in between.
  EXPECT_EQ(QuitCalls, 1);
  EXPECT_TRUE(form.close());  // while quitting the close is accepted
  form.FormDestroy();
  // The shown window's place, then the proxy settings.
  const std::string place = "[Window]\r\nLeft=" + std::to_string(form.x()) +
                            "\r\nTop=" + std::to_string(form.y()) +
                            "\r\nWidth=" + std::to_string(form.width()) +
                            "\r\nHeight=" + std::to_string(form.height()) + "\r\n";
  // The file is compared byte for byte, so the order of the sections, the "\r\n" line ends and the
  // empty values are all part of the check.
  EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")),
            place + "[Proxy Settings]\r\nServer=\r\nPort=0\r\nUsername=\r\nPassword=\r\n");
  ASSERT_TRUE(std::filesystem::exists(Dir.File("watch.dat")));
  // With no watches the file is still written, with a length of 0.
  EXPECT_EQ(std::filesystem::file_size(Dir.File("watch.dat")), 0u);
  EXPECT_TRUE(Dialogs.Errors.empty());
}

// Hidden to the tray, the window keeps its place; the next start opens it there.
TEST_F(MainWindowTest, TheWindowsPlaceIsKeptAcrossStarts) {
  TTestForm& first = Start();
  first.ShowWatchWindow1Click();
  first.resize(420, 300);
  first.move(40, 50);
  // Taken while the window is still shown, after both changes, so it is what the second start has
  // to reproduce.
  const QRect place = first.geometry();
  first.close();  // to the tray
  ASSERT_FALSE(first.isVisible());
  first.FormDestroy();  // the proxy settings written at the end keep it
  Form.reset();
  TTestForm& second = Start();
  second.ShowWatchWindow1Click();
  EXPECT_EQ(second.geometry(), place);
}

TEST_F(MainWindowTest, AWatchFileThatFailsToLoadIsReportedAndNotWrittenOver) {
  // A folder with the file's name exists but cannot be read as a file, which makes the load fail
  // in a way that differs from a missing file; that one is no error.
  std::filesystem::create_directory(Dir.File("watch.dat"));
  TTestForm& form = Start();
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{"Cannot open file \"" + Dir.File("watch.dat").string() +
                                     "\". Is a directory"});
  // The handler that writes both files at the end leaves watch.dat alone after a failed load, yet
  // still writes proxy.ini, as the last check shows.
  form.FormDestroy();
  EXPECT_EQ(Dialogs.Errors.size(), 1u);  // no second error: nothing tried to write over it
  EXPECT_TRUE(std::filesystem::exists(Dir.File("proxy.ini")));
}

// The first watch added after such a start says where the file that could not be read went.
TEST_F(MainWindowTest, AWatchAddedAfterAFailedLoadSaysWhereTheUnreadFileWent) {
  std::filesystem::create_directory(Dir.File("watch.dat"));
  TTestForm& form = Start();
  Dialogs.Answer = "tv";
  testing::Part<QAction>(form, "ToolButton1")->trigger();
  EXPECT_EQ(Dialogs.Errors.size(), 1u);  // the load's, at start
  // A regular file now stands where the folder was, so the folder was moved away before the new
  // list was saved.
  EXPECT_EQ(ReadBytes(Dir.File("watch.dat")), "tv\r\n");
  std::filesystem::path aside;
  // The end of the new name is not known to the test, so the entry is found by its beginning.
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
    if (entry.path().filename().string().starts_with("watch.dat.unread-")) aside = entry.path();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(Dialogs.Informations,
            std::vector<std::string>{"\"" + Dir.File("watch.dat").string() +
                                     "\" could not be read at start, so it was renamed to \"" +
                                     aside.string() +
                                     "\"; the watches are now kept in a new \"watch.dat\"."});
}

TEST_F(MainWindowTest, AFailedHandlerShowsItsMessageInTheErrorBox) {
  TTestForm& form = Start();
  // Adding a watch reads the clipboard for the default answer, so this failure comes before any
  // question is asked and no watch is added.
  Dialogs.ClipboardFails = true;
  testing::Part<QAction>(form, "ToolButton1")->trigger();
  EXPECT_EQ(Dialogs.Errors, std::vector<std::string>{"Cannot open clipboard"});
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 0);
}

TEST_F(MainWindowTest, AddFromTheTrayMenuAppendsSelectsShowsAndSaves) {
  Dir.Write("watch.dat", "tv\r\n");
  TTestForm& form = Start();
  // Clipboard is what the input box should offer, Answer what the user sends back; Defaults
  // records the offer, which shows that the clipboard text reached the box.
  Dialogs.Clipboard = "digital camera";
  Dialogs.Answer = "digital camera";
  testing::Part<QAction>(form, "AddWatch1")->trigger();
  EXPECT_EQ(Dialogs.Defaults, std::vector<std::string>{"digital camera"});
  ASSERT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 2);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->currentIndex(), 1);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->currentText(), "digital camera");
  EXPECT_EQ(form.Shown, (std::vector<int>{0, 1}));
  // Read without FormDestroy(), so the list is saved as soon as the watch is added and not just at
  // the end.
  EXPECT_EQ(ReadBytes(Dir.File("watch.dat")), "tv\r\ndigital camera\r\n");
}

TEST_F(MainWindowTest, RemoveAsksAndSelectsTheFirstWatch) {
  Dir.Write("watch.dat", "a\r\nb\r\nc\r\n");
  TTestForm& form = Start();
  form.Watches().Pick(2);
  Idle();  // enables the button
  testing::Part<QAction>(form, "btnRemoveFeed")->trigger();
  // The fake records the question and the label of its action button joined by "|".
  EXPECT_EQ(Dialogs.Questions, std::vector<std::string>{"Remove the watch \"c\"?|Remove"});
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->count(), 2);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->currentIndex(), 0);
  // 0 is the start, 2 the pick of "c", and the last 0 the first watch, shown again once "c" is
  // gone.
  EXPECT_EQ(form.Shown, (std::vector<int>{0, 2, 0})) << "the list follows the current watch";
  EXPECT_EQ(ReadBytes(Dir.File("watch.dat")), "a\r\nb\r\n");
}

TEST_F(MainWindowTest, OnlyTheUsersPickInTheDropDownShowsAWatch) {
  Dir.Write("watch.dat", "a\r\nb\r\n");
  TTestForm& form = Start();
  testing::Part<QComboBox>(form, "cbFeeds")->setCurrentIndex(1);  // from the program: no handler
  EXPECT_EQ(form.Shown, std::vector<int>{0});
  // Qt emits activated for a choice by the user and not for setCurrentIndex(), so the test emits
  // it to stand for the pick. The box already stands at 1, and the watch is shown all the same.
  emit testing::Part<QComboBox>(form, "cbFeeds")->activated(1);
  EXPECT_EQ(form.Shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(form.Watches().ItemIndex(), 1);
  Idle();  // enables the button
  testing::Part<QAction>(form, "btnRefreshFeed")->trigger();
  // Refreshing shows the current watch again though it has not changed, hence the second 1.
  EXPECT_EQ(form.Shown, (std::vector<int>{0, 1, 1}));
}

TEST_F(MainWindowTest, WatchesSubmenuListsEveryWatchChecksTheCurrentAndPicks) {
  Dir.Write("watch.dat", "digital camera\r\nR&D lab\r\ntv\r\n");
  TTestForm& form = Start();
  OpenTrayMenu();
  // "&" shows as written: doubled in the caption, never an accelerator.
  EXPECT_EQ(Captions(testing::Part<QMenu>(form, "mnuWatches")),
            QStringList({"&digital camera", "&R&&D lab", "&tv"}));
  // These entries belong to this opening of the menu; after the next one the test fetches the list
  // anew instead of using them again.
  const QList<QAction*> entries = testing::Part<QMenu>(form, "mnuWatches")->actions();
  EXPECT_TRUE(entries[0]->isChecked());
  EXPECT_FALSE(entries[1]->isChecked());
  entries[2]->trigger();
  EXPECT_EQ(form.Watches().ItemIndex(), 2);
  EXPECT_EQ(testing::Part<QComboBox>(form, "cbFeeds")->currentIndex(), 2);
  EXPECT_EQ(form.Shown, (std::vector<int>{0, 2}));
  // Rebuilt at every opening: still three entries, the check moved.
  OpenTrayMenu();
  ASSERT_EQ(testing::Part<QMenu>(form, "mnuWatches")->actions().size(), 3);
  EXPECT_TRUE(testing::Part<QMenu>(form, "mnuWatches")->actions()[2]->isChecked());
  EXPECT_FALSE(testing::Part<QMenu>(form, "mnuWatches")->actions()[0]->isChecked());
}

TEST_F(MainWindowTest, HintsShowInTheStatusBarAndTheIdleTextComesBack) {
  TTestForm& form = Start();
  form.ShowWatchWindow1Click();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

  // The mouse moves over widgets, not actions, so the tool bar is asked for the button that stands
  // for the action.
  QWidget* addButton = testing::Part<QToolBar>(form, "ToolBar1")
                           ->widgetForAction(testing::Part<QAction>(form, "ToolButton1"));
  QTest::mouseMove(addButton);
  EXPECT_TRUE(WaitUntil([&] {
    return testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage() == "Add Watch\u2026";
  }));
  // Moving off the button takes its hint away; the idle handler, run by the wait, then puts the
  // usual text back.
  QTest::mouseMove(testing::Part<QStatusBar>(form, "StatusBar1"));
  EXPECT_TRUE(WaitUntil([&] {
    return testing::Part<QStatusBar>(form, "StatusBar1")->currentMessage() ==
           "Kestrel 0.10 \u2014 Closing this window keeps Kestrel in the tray";
  }));
}

// Kestrel has no web site: neither About nor Check for an update points to an address.
TEST_F(MainWindowTest, AboutHelpAndUpdateUseTheBoxAndTheShell) {
  TTestForm& form = Start();
  testing::Part<QAction>(form, "AboutKestrel1")->trigger();
  testing::Part<QAction>(form, "ToolButton9")->trigger();
  testing::Part<QAction>(form, "btnCheckForUpdate")->trigger();
  EXPECT_EQ(Dialogs.Informations,
            (std::vector<std::string>{"Kestrel 0.10 by the Kestrel developers",
                                      "Kestrel 0.10 by the Kestrel developers",
                                      "This is Kestrel 0.10. Updates come from where you installed "
                                      "it: your distribution's packages, or a newer build of its "
                                      "source."}));
  testing::Part<QAction>(form, "ViewKestrelHelp1")->trigger();  // no help page: said, never silent
  // The missing page is noticed before the shell is asked to open anything.
  EXPECT_TRUE(Shell.Opened.empty());
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{
                "The help page Kestrel.html is not installed: it was looked for beside the "
                "program, in share/kestrel and share/doc/kestrel, and in the data folders of the "
                "desktop."});
  // The page is written while the window runs and the same action then finds it, so its presence
  // is checked at each use and not once at start.
  Dir.Write("Kestrel.html", "<html></html>");
  testing::Part<QAction>(form, "ViewKestrelHelp1")->trigger();
  EXPECT_EQ(Shell.Opened, std::vector<QUrl>{QUrl::fromLocalFile(
                              QString::fromStdString(Dir.File("Kestrel.html").string()))});
  EXPECT_EQ(Dialogs.Errors.size(), 1u) << "the page opened without a word";
  Shell.Opens = false;  // no web browser: said, never silent
  testing::Part<QAction>(form, "ViewKestrelHelp1")->trigger();
  // The error about the missing page is still first in the list, so the new one is read from the
  // end.
  EXPECT_EQ(Dialogs.Errors.back(), "No web browser could be started to open " +
                                       Dir.File("Kestrel.html").string() +
                                       ". Set a default web browser in the settings of your "
                                       "desktop.");
}

}  // namespace
}  // namespace kestrel
