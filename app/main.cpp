// Program entry of kestrel: its options, one copy per user, the main window hidden in the tray,
// and a clean end (files written) on Close Kestrel, SIGTERM, SIGINT or the end of the desktop
// session.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QSessionManager>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/app_info.h"
#include "app/core/app_paths.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/notifier.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/tray_icon.h"
#include "app/watcher_controller.h"
#include "feed/model/uri.h"

namespace {

// The service's address names the scheme (in any case), because the client fetches only http
// and https, and a host, because the request's path is put after it.
std::string CheckFeedHost(const std::string& host) {
  if (simplerss::IsHttpURL(host)) return {};
  return "the feed host must be an http:// or https:// address: " + host;
}

constexpr const char* kNoAnswerText =
    "Kestrel is already running but does not answer. End it (or wait until it answers) and start "
    "Kestrel again.";

}  // namespace

int main(int argc, char* argv[]) {
  // Parsed before Qt starts, so --help and --version work without a display.
  CLI::App options("Kestrel: watches prices of the products you name from the system tray.",
                   "kestrel");
  options.set_version_flag("--version", std::string("kestrel ") + KESTREL_VERSION);
  std::string feedHost = KESTREL_FEED_HOST;
  options.add_option("--feed-host", feedHost, "The price-comparison service's address")
      ->check(CLI::Validator(CheckFeedHost, "URL", "http(s) address"))
      ->capture_default_str();
  std::optional<int> requestTimeout;
  options
      .add_option("--request-timeout", requestTimeout,
                  "Seconds a request to the service may take before it is given up (by default "
                  "30 for the deal list, 60 for a background check)")
      ->check(CLI::Range(1, 3600));
  std::optional<int> checkInterval;
  options
      .add_option("--check-interval", checkInterval,
                  "Seconds between background checks of each watch, for this run only "
                  "(by default the interval set in the window)")
      ->check(CLI::Range(1, 7 * 24 * 3600));
  // Used by the program itself: an error at its end is shown by a copy that only shows it.
  std::string errorBox;
  options.add_option(kestrel::kErrorBoxOption, errorBox)->group("");
  try {
    options.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return options.exit(error) == 0 ? 0 : 2;
  }
  // Started at login, the program gets the options it was started with now.
  std::vector<std::string> startArguments;
  if (options.count("--feed-host") > 0) startArguments = {"--feed-host", feedHost};

  QApplication application(argc, argv);
  QApplication::setApplicationName(kestrel::kAppTitle);
  QApplication::setApplicationDisplayName(kestrel::kAppTitle);
  // The window is often hidden while a box is shown; closing the box must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  if (!errorBox.empty()) {
    kestrel::ShowErrorBox(errorBox);
    return 0;
  }

  // Decided before anything is read: the copy that runs is the only one to touch the files.
  std::unique_ptr<kestrel::TfrmMain> frmMain;
  kestrel::TSingleInstance instance;
  switch (instance.Start([&frmMain] {
    if (frmMain) frmMain->ShowWatchWindow1Click();
  })) {
    case kestrel::TSingleInstance::TRole::Run:
      break;
    case kestrel::TSingleInstance::TRole::HandedOver:
      return 0;
    case kestrel::TSingleInstance::TRole::NoAnswer:
      // Started from a menu or at login, a line on stderr is seen by no one.
      std::cerr << "kestrel: " << kNoAnswerText << std::endl;
      kestrel::ShowErrorBox(kNoAnswerText);
      return 1;
  }

  kestrel::TQtDialogs dialogs;
  kestrel::TQtShell shell;
  const std::filesystem::path folder = kestrel::ExecutablePath().parent_path();
  std::filesystem::path settings;
  try {
    settings = kestrel::SettingsFolder(folder);
    // A folder that has become read-only still holds the files kept there until then.
    if (settings != folder)
      kestrel::CopyMissingFiles(folder, settings,
                                {kestrel::kWatchFileName, kestrel::kProxyFileName});
  } catch (const std::exception& error) {
    dialogs.ShowError(error.what());
    return 1;
  }

  {
    // The tray icon goes before the window, so it disappears first at the end.
    kestrel::TQtTrayIcon tray;
    frmMain = std::make_unique<kestrel::TfrmMain>(
        kestrel::TMainWindowContext{.Dialogs = dialogs,
                                    .Shell = shell,
                                    .Tray = tray,
                                    .SettingsFolder = settings,
                                    .HelpFile = kestrel::HelpFilePath(folder, KESTREL_DATA_DIR),
                                    .FeedHost = feedHost,
                                    .StartArguments = startArguments});
    QApplication::setWindowIcon(frmMain->windowIcon());
    dialogs.SetOwner(frmMain.get());
    if (requestTimeout) frmMain->Requests().SetDeadline(std::chrono::seconds(*requestTimeout));

    kestrel::TDesktopNotifier notifier(tray);
    kestrel::TWatcherController watching(
        {.Window = *frmMain,
         .Notifier = notifier,
         .SettingsFile = settings / kestrel::kProxyFileName,
         .Interval =
             checkInterval ? std::optional(std::chrono::seconds(*checkInterval)) : std::nullopt},
        dialogs, tray);

    const auto quit = [&frmMain] { frmMain->CloseKestrel1Click(); };
    kestrel::TQuitSignals quitSignals(quit);
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [quit](QSessionManager&) { quit(); });

    // Checking starts before the watches are read, so it follows them from the start: a first
    // watch whose service hangs, or the box that reports it, holds up no background check.
    if (requestTimeout) watching.Watcher().SetDeadline(std::chrono::seconds(*requestTimeout));
    watching.Start();
    frmMain->FormCreate();
    if (frmMain->HasTray()) tray.SetHint(watching.TrayHint());
    // The first watch is fetched inside FormCreate, before the event loop runs; a quit asked
    // for meanwhile (Close Kestrel, a signal) finds no loop to end, so it is honoured here.
    if (!frmMain->Quitting()) QApplication::exec();
    // However the loop ended, the end goes the one way: no box may hold it up, and no
    // background check (each ends within a fraction of a second of its cancel).
    frmMain->CloseKestrel1Click();
    watching.Stop();
    // A copy started from now on waits for the lock, and then reads what is saved here.
    instance.StopListening();
    frmMain->FormDestroy();
  }
  frmMain.reset();
  return 0;
}
