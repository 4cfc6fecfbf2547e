// One running copy per user: an exclusive lock decides which copy runs, even when two start at
// the same moment; a later copy asks the running one to show its window and exits, so two
// copies never write over each other's "watch.dat" and "proxy.ini".
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace kestrel {

// The per-user name: $XDG_RUNTIME_DIR/kestrel.socket when that folder is set (private to the
// user), else kestrel-<uid> in the temporary folder.
QString SingleInstanceName();

class TSingleInstance final : public QObject {
 public:
  // name: the local socket the running copy listens on; the lock file is name + ".lock" (in
  // the temporary folder when name is not a path).
  explicit TSingleInstance(QString name = SingleInstanceName());
  // Releases the lock.
  ~TSingleInstance() override;

  enum class TRole {
    Run,         // this copy holds the lock and listens: it is the one that runs
    HandedOver,  // the running copy was asked to show its window and said it did
    NoAnswer,    // a copy holds the lock but did not answer in time
  };
  // Takes the lock without waiting, or asks the copy holding it to show its window; tries
  // again until wait has passed while the holder cannot be reached (it may be starting, or
  // ending and about to release the lock). Of copies started at any moment, exactly one
  // gets Run. onShow runs for every later copy that asks, on the event loop's thread.
  // A lock file that cannot be opened (owned by someone else) gives Run without a lock,
  // with a warning on standard error.
  TRole Start(std::function<void()> onShow,
              std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Stops answering later copies; they wait for the lock, which is held until destruction.
  void StopListening();

 private:
  bool TryLock();
  bool HandOver();
  bool Listen();

  QString FName;
  int FLockFile = -1;
  QLocalServer FServer;
  std::function<void()> FOnShow;
};

}  // namespace kestrel
