// The main window's proxy settings and autostart item on the offscreen platform: the proxy
// dialog's round trip through "proxy.ini" and the HTTP client, Cancel, a bad port, a file
// that cannot be written or failed to load, and the autostart entry across two clicks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/core/autostart.h"
#include "app/core/password_protection.h"
#include "app/core/proxy_settings.h"
#include "app/main_window.h"
#include "tests/app/window_test_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// Comparison and readable failure output for the proxy parameters.
namespace simplerss {
// Sits in simplerss, the namespace of its operands, so that argument-dependent lookup finds it
// from inside gtest's EXPECT_EQ templates.
static bool operator==(const TProxySettings& a, const TProxySettings& b) {
  return a.Server == b.Server && a.Port == b.Port && a.Username == b.Username &&
         a.Password == b.Password;
}

// gtest finds this by the same lookup and calls it when a comparison of settings fails. Without it
// the failure message would show raw bytes.
[[maybe_unused]] static void PrintTo(const TProxySettings& p, std::ostream* out) {
  *out << '{' << p.Server << ", " << p.Port << ", " << p.Username << ", " << p.Password << '}';
}
}  // namespace simplerss

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TFakeDialogs;
using testing::TFakeShell;
using testing::TFakeTray;
using testing::TScopedEnv;
using testing::TTestForm;

// The password is empty, so the file holds no sealed value and tests can compare it byte for byte,
// CRLF line ends included.
const std::string kStoredIni =
    "[Proxy Settings]\r\nServer=stored.example.net\r\nPort=8080\r\nUsername=bob\r\n"
    "Password=\r\n";

// Member order matters here. Dir comes first because the two environment overrides build their
// values from it, and Form comes last so that the window is destroyed while the fakes it reports
// to still exist.
class ProxyAutostartWindowTest : public ::testing::Test {
 protected:
  // Building the window and running FormCreate are separate steps; tests that must act between
  // them, or need other context values, build Form themselves. When a window already exists, the
  // new one is constructed before the old one is released, so a test that plays a restart calls
  // Form.reset() first.
  TTestForm& Start(const std::filesystem::path& settingsFolder) {
    Form = std::make_unique<TTestForm>(
        TMainWindowContext{Dialogs, Shell, Tray, settingsFolder, Dir.File("Kestrel.html")});
    Form->FormCreate();
    return *Form;
  }
  TTestForm& Start() { return Start(Dir.Path()); }

  // Opens the proxy dialog from the tool bar; fill runs on the shown dialog and closes it.
  void EditProxy(const std::function<void(TfrmProxy&)>& fill) {
    TfrmProxy& dialog = *testing::Part<TfrmProxy>(*Form, "frmProxy");
    // Queued before the action is triggered, because trigger() returns only after the dialog has
    // closed. The zero timer fires inside the dialog's own event loop, once it is up.
    QTimer::singleShot(0, &dialog, [&dialog, fill] {
      fill(dialog);
      // A dialog left open would keep trigger() from returning and hang the test, so this records
      // a failure and closes it.
      if (dialog.isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        dialog.reject();
      }
    });
    testing::Part<QAction>(*Form, "ToolButton6")->trigger();
  }
  static std::function<void(TfrmProxy&)> Enter(const QString& server, const QString& port,
                                               const QString& user, const QString& password) {
    // Captures by value: the returned function runs later from the timer, when the arguments of
    // Enter may be gone.
    return [=](TfrmProxy& dialog) {
      dialog.edServer->setText(server);
      dialog.edPort->setText(port);
      dialog.edUsername->setText(user);
      dialog.edPassword->setText(password);
      QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    };
  }
  // Only the signal is sent and no menu pops up. It is the moment at which the window brings the
  // autostart item's check mark up to date with the entry on disk.
  void OpenTrayMenu() { emit testing::Part<QMenu>(*Form, "PopupMenu1")->aboutToShow(); }

  testing::TTempDir Dir;
  // Both XDG folders point into the temporary directory before a window is built, so the tests
  // work on their own files and not on those of the user running them.
  TScopedEnv DataHome{"XDG_DATA_HOME", (Dir.Path() / "data").string()};
  TScopedEnv ConfigHome{"XDG_CONFIG_HOME", (Dir.Path() / "config").string()};
  TFakeDialogs Dialogs;
  TFakeShell Shell;
  TFakeTray Tray;
  std::unique_ptr<TTestForm> Form;
};

TEST_F(ProxyAutostartWindowTest, DialogOkAppliesTheValuesAndWritesThemWithTheProtectedPassword) {
  TTestForm& form = Start();
  simplerss::TProxySettings shown;
  // The fields are copied before anything is typed, so shown holds what the dialog offered at a
  // first start without a proxy.ini.
  EditProxy([&](TfrmProxy& dialog) {
    shown = {dialog.edServer->text().toStdString(), dialog.edPort->text().toInt(),
             dialog.edUsername->text().toStdString(), dialog.edPassword->text().toStdString()};
    // Enter returns a function; it is called at once on the open dialog and ends by clicking OK.
    Enter("proxy.example.net", "3128", "alice", "pa ss")(dialog);
  });
  EXPECT_EQ(shown, simplerss::TProxySettings{});  // first start: no proxy
  const simplerss::TProxySettings entered{"proxy.example.net", 3128, "alice", "pa ss"};
  EXPECT_EQ(form.Proxy(), entered);
  EXPECT_TRUE(Dialogs.Errors.empty());

  const std::string ini = ReadBytes(Dir.File("proxy.ini"));
  // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
  // file starts with this text. The value after "Password=" is left out because it is the sealed
  // form.
  EXPECT_EQ(ini.rfind("[Proxy Settings]\r\nServer=proxy.example.net\r\nPort=3128\r\n"
                      "Username=alice\r\nPassword=",
                      0),
            0u)
      << ini;
  EXPECT_EQ(ini.find("pa ss"), std::string::npos) << "the password stands in the clear";
  simplerss::TProxySettings read;
  // Reading the file back proves that the sealed password opens again to "pa ss", which the text
  // checks above cannot show.
  ASSERT_TRUE(LoadProxySettings(Dir.File("proxy.ini"), read));
  EXPECT_EQ(read, entered);

  // The next opening shows what was entered.
  EditProxy([&](TfrmProxy& dialog) {
    EXPECT_EQ(dialog.edServer->text(), "proxy.example.net");
    EXPECT_EQ(dialog.edPort->text(), "3128");
    EXPECT_EQ(dialog.edUsername->text(), "alice");
    EXPECT_EQ(dialog.edPassword->text(), "pa ss");
    dialog.reject();
  });
}

TEST_F(ProxyAutostartWindowTest, CancelAndTheCloseBoxChangeNothing) {
  Dir.Write("proxy.ini", kStoredIni);
  TTestForm& form = Start();
  const simplerss::TProxySettings stored{"stored.example.net", 8080, "bob", ""};
  ASSERT_EQ(form.Proxy(), stored);
  // Both ways run against the same window, so the second pass also starts from whatever the first
  // one left behind.
  const std::pair<const char*, std::function<void(TfrmProxy&)>> closes[] = {
      {"Cancel", [](TfrmProxy& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); }},
      {"close box", [](TfrmProxy& d) { d.close(); }},
  };
  for (const auto& [name, close] : closes) {
    EditProxy([&close](TfrmProxy& dialog) {
      // The values are valid, port 1 being the lowest allowed, so it is the way of closing that
      // discards them and not a refused port.
      dialog.edServer->setText("other.example.net");
      dialog.edPort->setText("1");
      close(dialog);
    });
    EXPECT_EQ(form.Proxy(), stored) << name;
    EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")), kStoredIni) << name;
  }
  EXPECT_TRUE(Dialogs.Errors.empty());
}

TEST_F(ProxyAutostartWindowTest, ABadPortIsRefusedInTheDialogAndNothingApplied) {
  Dir.Write("proxy.ini", kStoredIni);
  TTestForm& form = Start();
  const simplerss::TProxySettings stored = form.Proxy();
  // Not a number, above 65535, below 1, and empty. The server stays filled in because an empty
  // port is accepted when there is no server.
  for (const QString port : {"abc", "70000", "-1", ""}) {
    EditProxy([&port](TfrmProxy& dialog) {
      // Enter clicks OK, which must leave the dialog open. The test then rejects it itself, or
      // EditProxy would report it as left open.
      Enter("other.example.net", port, "carol", "pw")(dialog);
      EXPECT_TRUE(dialog.isVisible()) << "a bad port closed the dialog: " << port.toStdString();
      dialog.reject();  // the user gives up
    });
    EXPECT_EQ(form.Proxy(), stored);
    EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")), kStoredIni);
  }
  EXPECT_TRUE(Dialogs.Errors.empty());
}

TEST_F(ProxyAutostartWindowTest, AFileThatCannotBeWrittenIsReportedWithItsPath) {
  // The test never creates this folder, so the save after OK has nowhere to write.
  const std::filesystem::path missingFolder = Dir.Path() / "gone";
  Start(missingFolder);
  EditProxy(Enter("proxy.example.net", "3128", "", ""));
  // Comparing the whole list also proves that the failure is reported once: neither the start
  // without a file nor a second attempt adds a message.
  EXPECT_EQ(Dialogs.Errors, std::vector<std::string>{"Unable to write to " +
                                                     (missingFolder / "proxy.ini").string()});
}

TEST_F(ProxyAutostartWindowTest, AFileThatFailedToLoadIsKeptAtTheEndButNotAfterOk) {
  // The server line is good and the port is not a number, so loading stops halfway with one value
  // already read.
  const std::string broken = "[Proxy Settings]\r\nServer=kept.example.net\r\nPort=x\r\n";
  Dir.Write("proxy.ini", broken);
  TTestForm& form = Start();
  EXPECT_EQ(Dialogs.Errors,
            std::vector<std::string>{"The proxy port 'x' in \"" + Dir.File("proxy.ini").string() +
                                     "\" is not a whole number from 1 to 65535."});
  // The server read before the bad port stays applied.
  EXPECT_EQ(form.Proxy(), (simplerss::TProxySettings{"kept.example.net", 0, "", ""}));
  // Stands for the end of the program. Settings that came from a failed load must not be written
  // back, or the user's file would lose the text that could still be corrected by hand.
  form.FormDestroy();
  EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")), broken);

  // OK with valid values replaces the broken settings, so from here on the file may be
  // overwritten.
  EditProxy(Enter("kept.example.net", "81", "", ""));
  form.FormDestroy();
  // The one message is still the load error from the start; saving added none.
  EXPECT_EQ(Dialogs.Errors.size(), 1u);
  EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")),
            "[Proxy Settings]\r\nServer=kept.example.net\r\nPort=81\r\nUsername=\r\n"
            "Password=\r\n");
}

// The key that sealed the saved password was moved away: the dialog asks for the password at
// start, never sending the sealed text; Cancel keeps the sealed value in the file as it was, a
// password typed is used and sealed anew.
TEST_F(ProxyAutostartWindowTest, APasswordWhoseKeyIsGoneIsAskedForAgainAtStart) {
  const simplerss::TProxySettings saved{"proxy.example.net", 3128, "alice", "pa ss"};
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed again" : "cancelled");
    // Seals the password with the key at DefaultKeyPath(). Removing that key below leaves a file
    // whose password can no longer be opened. Each pass sets this up afresh.
    SaveProxySettings(Dir.File("proxy.ini"), saved);
    const std::string before = ReadBytes(Dir.File("proxy.ini"));
    std::filesystem::remove(DefaultKeyPath());
    // Start() would not do here: FormCreate itself opens the dialog and waits for it, so the timer
    // has to be queued between construction and FormCreate.
    Form = std::make_unique<TTestForm>(
        TMainWindowContext{Dialogs, Shell, Tray, Dir.Path(), Dir.File("Kestrel.html")});
    // Stays false if the dialog never comes up, which the check after FormCreate turns into a
    // failure.
    bool asked = false;
    TfrmProxy& dialog = *testing::Part<TfrmProxy>(*Form, "frmProxy");
    QTimer::singleShot(0, &dialog, [&] {
      asked = dialog.isVisible();
      EXPECT_EQ(dialog.edUsername->text(), "alice");
      EXPECT_EQ(dialog.edPassword->text(), "");
      EXPECT_EQ(dialog.edPassword->placeholderText(), "Type the password again");
      EXPECT_EQ(dialog.focusWidget(), dialog.edPassword);
      if (typed) {
        Enter("proxy.example.net", "3128", "alice", "pa ss")(dialog);
      } else {
        dialog.reject();
      }
    });
    Form->FormCreate();
    EXPECT_TRUE(asked);
    // The hint belongs to this one question and must not show at a later, ordinary opening of the
    // dialog.
    EXPECT_EQ(dialog.edPassword->placeholderText(), "");
    // After Cancel the window works with an empty password, although the file still holds the
    // sealed one.
    EXPECT_EQ(Form->Proxy(), (simplerss::TProxySettings{"proxy.example.net", 3128, "alice",
                                                        typed ? "pa ss" : ""}));
    // The save at the end is the risky step: writing the empty password from memory after Cancel
    // would wipe the sealed value, which is still good if the key comes back.
    Form->FormDestroy();
    if (typed) {
      simplerss::TProxySettings read;
      LoadProxySettings(Dir.File("proxy.ini"), read);
      EXPECT_EQ(read, saved);
    } else {
      EXPECT_EQ(ReadBytes(Dir.File("proxy.ini")), before);
      EXPECT_FALSE(std::filesystem::exists(DefaultKeyPath())) << "sealed again with a new key";
    }
    EXPECT_TRUE(Dialogs.Errors.empty());
    // Drops the window before the next pass saves the file and removes the key again.
    Form.reset();
  }
}

// The test program runs from the build tree, as a developer's build does: its entry names
// the installed program.
TEST_F(ProxyAutostartWindowTest, AutostartItemWritesTheEntryThenRemovesItAcrossTwoClicks) {
  TTestForm& form = Start();
  // Follows from XDG_CONFIG_HOME, which the fixture sets to the "config" folder in Dir.
  const std::filesystem::path entry = Dir.Path() / "config" / "autostart" / "Kestrel.desktop";
  EXPECT_EQ(testing::Part<QAction>(form, "mnuAutoRun")->text(), "Start Kestrel at Login");
  EXPECT_TRUE(testing::Part<QAction>(form, "mnuAutoRun")->isCheckable());
  EXPECT_FALSE(testing::Part<QAction>(form, "mnuAutoRun")->isChecked());

  OpenTrayMenu();
  testing::Part<QAction>(form, "mnuAutoRun")->trigger();
  EXPECT_TRUE(testing::Part<QAction>(form, "mnuAutoRun")->isChecked());
  EXPECT_EQ(ReadBytes(entry), AutoStartEntryText({KESTREL_INSTALLED_PROGRAM}));

  // The menu is opened again before the second click, as a user would do. The item must still be
  // checked then, for the click to mean removal.
  OpenTrayMenu();
  testing::Part<QAction>(form, "mnuAutoRun")->trigger();
  EXPECT_FALSE(testing::Part<QAction>(form, "mnuAutoRun")->isChecked());
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(Dialogs.Errors.empty());
}

TEST_F(ProxyAutostartWindowTest, AfterARestartTheItemShowsTheEntrysStateAndKeepsTheOptions) {
  // Built by hand because Start() passes no StartArguments. The entry must carry them after the
  // program name, so that a start at login uses the same options.
  Form = std::make_unique<TTestForm>(
      TMainWindowContext{.Dialogs = Dialogs,
                         .Shell = Shell,
                         .Tray = Tray,
                         .SettingsFolder = Dir.Path(),
                         .HelpFile = Dir.File("Kestrel.html"),
                         .StartArguments = {"--feed-host", "http://127.0.0.1:9"}});
  Form->FormCreate();
  OpenTrayMenu();
  testing::Part<QAction>(*Form, "mnuAutoRun")->trigger();
  const std::string written = ReadBytes(AutoStartEntryPath());
  EXPECT_EQ(written,
            AutoStartEntryText({KESTREL_INSTALLED_PROGRAM, "--feed-host", "http://127.0.0.1:9"}));
  // The first window is gone before the second starts, so the check mark can come only from the
  // entry on disk.
  Form.reset();
  TTestForm& restarted = Start();
  EXPECT_TRUE(testing::Part<QAction>(restarted, "mnuAutoRun")->isChecked());
  // Turned off in the desktop's settings meanwhile: the next opening of the menu shows it.
  Dir.Write("config/autostart/Kestrel.desktop", written + "Hidden=true\n");
  // In a desktop entry Hidden=true counts as if the file were deleted, so the item must be
  // unchecked although the file exists.
  OpenTrayMenu();
  EXPECT_FALSE(testing::Part<QAction>(restarted, "mnuAutoRun")->isChecked());
}

TEST_F(ProxyAutostartWindowTest, AutostartEntryThatCannotBeWrittenKeepsTheItemUnchecked) {
  std::filesystem::create_directory(Dir.Path() / "config");
  // A plain file in the folder's place makes the write fail whatever rights the test runs with,
  // which a read-only folder would not do for root.
  Dir.Write("config/autostart", "a file where the folder should be");
  TTestForm& form = Start();
  OpenTrayMenu();
  testing::Part<QAction>(form, "mnuAutoRun")->trigger();
  EXPECT_EQ(Dialogs.Errors, std::vector<std::string>{"Failed to set data for 'Kestrel'"});
  // trigger() flips a checkable action before its handlers run, so the window has to take the
  // check mark back after the failure.
  EXPECT_FALSE(testing::Part<QAction>(form, "mnuAutoRun")->isChecked());
}

}  // namespace
}  // namespace kestrel
