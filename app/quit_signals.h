// Ends the program cleanly on SIGTERM and SIGINT: the signal handler only writes to a pipe,
// and the event loop hears it through a QSocketNotifier and runs the given quit function.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace kestrel {

class TQuitSignals final : public QObject {
 public:
  // Installs the handlers for SIGTERM and SIGINT; onSignal runs on the event loop's thread.
  // One instance at a time. Throws std::system_error when the pipe cannot be made.
  explicit TQuitSignals(std::function<void()> onSignal);
  // Restores the default handlers.
  ~TQuitSignals() override;

 private:
  std::function<void()> FOnSignal;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace kestrel
