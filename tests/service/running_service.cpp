// TRunningService: the serving thread and the kept log.
#include "tests/service/running_service.h"

#include <chrono>

namespace kestrel::testing {

// Runs the service on its own thread and keeps its log under FLogMutex, shared with Log. Members
// initialise in the header's order, so the mutex and log exist before the callback can use them,
// and the port is bound before the thread listens.
TRunningService::TRunningService(service::TCatalogue catalogue, service::TPriceOptions prices,
                                 service::TServeLimits limits)
    : FService(
          std::move(catalogue),
          [this](const std::string& line) {
            std::lock_guard lock(FLogMutex);
            FLog.push_back(line);
          },
          std::move(prices), limits),
      FPort(FService.Bind("127.0.0.1", 0)),
      FThread([this] { FService.Listen(); }) {
  while (!FService.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TRunningService::Stop() {
  // After the first join the thread is no longer joinable.
  if (!FThread.joinable()) return;
  FService.Stop();
  FThread.join();
}

std::vector<std::string> TRunningService::Log() {
  std::lock_guard lock(FLogMutex);
  return FLog;
}

}  // namespace kestrel::testing
