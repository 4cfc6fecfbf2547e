// Ending the program while a box is open, on the offscreen platform with the real Qt boxes:
// the box ends as Cancel would (nothing added, removed or applied), a tray command meanwhile
// brings the box forward instead of running, and an error at the end goes to standard error
// without a box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "app/main_window.h"
#include "tests/app/window_test_support.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TFakeShell;
using testing::TFakeTray;
using testing::TTestForm;

// Runs act on the first modal box once it is open; fails the test (and closes every box) when
// none opens within 5 seconds.
void WhenABoxOpens(const std::function<void(QWidget*)>& act) {
  auto* poll = new QTimer();
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      poll->deleteLater();
      poll->stop();
      act(box);
    } else if (++*tries > 500) {
      poll->deleteLater();
      poll->stop();
      ADD_FAILURE() << "no box opened";
    }
  });
  poll->start(10);
}

class QuitTest : public ::testing::Test {
 protected:
  // Starts the window on two watches and an empty proxy file, its boxes the real ones.
  void Start() {
    Form.reset();
    Dialogs = TQtDialogs();
    QuitCalls = 0;
    QGuiApplication::clipboard()->setText("from the clipboard");
    Dir.Write("watch.dat", "a\r\nb\r\n");
    Dir.Write("proxy.ini", kIni);
    Form = std::make_unique<TTestForm>(TMainWindowContext{
        Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html"), [this] { ++QuitCalls; }});
    Dialogs.SetOwner(Form.get());
    Form->FormCreate();
    Form->ApplicationEvents1Idle();  // enables Remove
  }
  void TearDown() override {
    // A failed test must not leave a box for the next one.
    Dialogs.EndAll();
  }

  static constexpr const char* kIni =
      "[Proxy Settings]\r\nServer=\r\nPort=0\r\nUsername=\r\nPassword=\r\n";
  testing::TTempDir Dir;
  TQtDialogs Dialogs;
  TFakeShell Shell;
  TFakeTray Tray;
  int QuitCalls = 0;
  std::unique_ptr<TTestForm> Form;
};

TEST_F(QuitTest, CloseKestrelEndsEachOpenBoxAsCancelWouldAndChangesNothing) {
  struct TCase {
    const char* Name;
    const char* Opens;                   // the action's object name
    std::function<void(QWidget*)> Type;  // what the user has typed when the quit comes
  };
  const TCase cases[] = {
      {"add watch", "ToolButton1",
       [](QWidget* box) { box->findChild<QLineEdit*>()->setText("never added"); }},
      {"remove watch", "btnRemoveFeed", [](QWidget*) {}},
      {"proxy dialog", "ToolButton6",
       [](QWidget* box) {
         static_cast<TfrmProxy*>(box)->edServer->setText("never.applied");
         static_cast<TfrmProxy*>(box)->edPort->setText("3128");
       }},
      {"about", "ToolButton9", [](QWidget*) {}},
  };
  // One case per window: once quitting, no command runs any more.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    QWidget* opened = nullptr;
    QWidget* afterTrayCommand = nullptr;
    WhenABoxOpens([&](QWidget* box) {
      opened = box;
      c.Type(box);
      // The tray menu is not blocked by the box; its commands bring the box forward.
      testing::Part<QAction>(*Form, "AboutKestrel1")->trigger();
      afterTrayCommand = QApplication::activeModalWidget();
      testing::Part<QAction>(*Form, "CloseKestrel1")->trigger();
    });
    testing::Part<QAction>(*Form, c.Opens)->trigger();  // returns once the box has ended
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(afterTrayCommand, opened) << "the tray command opened another box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QuitCalls, 1);
    EXPECT_EQ(Form->Watches().Watches(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Form->Proxy().Server, "");
    EXPECT_EQ(ReadBytes(Dir.File("watch.dat")), "a\r\nb\r\n");
    EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")), kIni);
    // Nothing starts once quitting.
    testing::Part<QAction>(*Form, "ToolButton9")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(QuitTest, AFailedSaveAtTheEndIsReportedOnStandardErrorWithoutABox) {
  Start();
  testing::Part<QAction>(*Form, "CloseKestrel1")->trigger();
  std::filesystem::remove(Dir.File("watch.dat"));
  std::filesystem::create_directory(Dir.File("watch.dat"));
  Form->Watches().Pick(1);  // a change, so the list is written at the end
  ::testing::internal::CaptureStderr();
  Form->FormDestroy();  // returns: no box waits for an answer
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "kestrel: Cannot create file \"" + Dir.File("watch.dat").string() + "\". Is a directory\n");
}

// Each file is written whatever became of the other, and every one that could not be is
// reported. A folder where the file belongs makes it fail for root too.
TEST_F(QuitTest, EveryFileIsWrittenThatCanBeAndEveryFailureIsReported) {
  struct TCase {
    const char* Name;
    bool ProxyFails, WatchesFail;
  };
  const TCase cases[] = {
      {"proxy.ini fails", true, false},
      {"watch.dat fails", false, true},
      {"both fail", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Start();
    testing::Part<QAction>(*Form, "CloseKestrel1")->trigger();
    const std::filesystem::path proxy = Dir.File("proxy.ini"), watches = Dir.File("watch.dat");
    Dir.Write("proxy.ini", "[Proxy Settings]\r\nServer=stale\r\n");
    Dir.Write("watch.dat", "stale\r\n");
    std::string expected;
    if (c.ProxyFails) {
      std::filesystem::remove(proxy);
      std::filesystem::create_directory(proxy);
      expected = "Unable to read " + proxy.string();
    }
    if (c.WatchesFail) {
      std::filesystem::remove(watches);
      std::filesystem::create_directory(watches);
      expected += (expected.empty() ? "" : "\n") + std::string("Cannot create file \"") +
                  watches.string() + "\". Is a directory";
    }
    ::testing::internal::CaptureStderr();
    Form->FormDestroy();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kestrel: " + expected + "\n");
    if (!c.ProxyFails) {
      EXPECT_EQ(ReadBytes(proxy), kIni);
    }
    if (!c.WatchesFail) {
      EXPECT_EQ(ReadBytes(watches), "a\r\nb\r\n");
    }
    std::filesystem::remove_all(proxy);
    std::filesystem::remove_all(watches);
  }
}

// The window's place and the proxy settings share proxy.ini: when the window is shown at the
// end, one file that cannot be written is one line of the one report, not a report of its own.
TEST_F(QuitTest, ASettingsFileThatCannotBeWrittenAtTheEndIsReportedOnce) {
  Start();
  Form->show();
  Form->move(Form->pos() + QPoint(40, 30));  // a place the file does not hold yet
  const std::filesystem::path proxy = Dir.File("proxy.ini");
  std::filesystem::remove(proxy);
  std::filesystem::create_directory(proxy);
  ::testing::internal::CaptureStderr();
  testing::Part<QAction>(*Form, "CloseKestrel1")->trigger();
  Form->FormDestroy();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kestrel: Unable to read " + proxy.string() + "\n");
  EXPECT_EQ(ReadBytes(Dir.File("watch.dat")), "a\r\nb\r\n");
}

TEST_F(QuitTest, ASecondRequestToEndDoesNothingMore) {
  Start();
  testing::Part<QAction>(*Form, "CloseKestrel1")->trigger();
  Form->CloseKestrel1Click();
  EXPECT_EQ(QuitCalls, 1);
  EXPECT_TRUE(Form->Quitting());
}

}  // namespace
}  // namespace kestrel
