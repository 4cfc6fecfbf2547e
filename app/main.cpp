// Program entry of kestrel: one copy per user, the main window hidden in the tray, and a clean
// end (files written) on Close Kestrel, SIGTERM, SIGINT or the end of the desktop session.
#include <QApplication>
#include <QSessionManager>
#include <exception>

#include "app/app_info.h"
#include "app/core/app_paths.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/tray_icon.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(kestrel::kAppTitle);
  QApplication::setApplicationDisplayName(kestrel::kAppTitle);
  // The window is often hidden while a box is shown; closing the box must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);

  kestrel::TSingleInstance instance;
  if (instance.HandOver()) return 0;

  kestrel::TQtDialogs dialogs;
  kestrel::TQtShell shell;
  const std::filesystem::path folder = kestrel::ExecutablePath().parent_path();
  std::filesystem::path settings;
  try {
    settings = kestrel::SettingsFolder(folder);
  } catch (const std::exception& error) {
    dialogs.ShowError(error.what());
    return 1;
  }

  std::unique_ptr<kestrel::TfrmMain> frmMain;
  {
    // The tray icon goes before the window, so it disappears first at the end.
    kestrel::TQtTrayIcon tray;
    frmMain = std::make_unique<kestrel::TfrmMain>(kestrel::TMainWindowContext{
        dialogs, shell, tray, settings, kestrel::HelpFilePath(folder, KESTREL_DATA_DIR)});
    QApplication::setWindowIcon(frmMain->windowIcon());

    const auto quit = [&frmMain] { frmMain->CloseKestrel1Click(); };
    kestrel::TQuitSignals quitSignals(quit);
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [quit](QSessionManager&) { quit(); });
    instance.Listen([&frmMain] { frmMain->ShowWatchWindow1Click(); });

    frmMain->FormCreate();
    QApplication::exec();
    frmMain->FormDestroy();
  }
  frmMain.reset();
  return 0;
}
