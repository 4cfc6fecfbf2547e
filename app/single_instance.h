// One running copy per user: a second launch asks the first to show its window and exits, so
// two copies never write over each other's "watch.dat" and "proxy.ini".
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

namespace kestrel {

// The per-user name: $XDG_RUNTIME_DIR/kestrel.socket when that folder is set (private to the
// user), else kestrel-<uid> in the temporary folder.
QString SingleInstanceName();

class TSingleInstance final : public QObject {
 public:
  explicit TSingleInstance(QString name = SingleInstanceName());

  // True when another copy listens on the name and took the request to show its window.
  // Waits at most a few seconds for it.
  bool HandOver();
  // Listens on the name (removing a socket left by a copy that crashed); onShow runs each
  // time a later copy hands over. False when listening fails (the program then runs alone,
  // unreachable for later copies).
  bool Listen(std::function<void()> onShow);

 private:
  QString FName;
  QLocalServer FServer;
  std::function<void()> FOnShow;
};

}  // namespace kestrel
