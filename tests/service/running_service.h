// TRunningService: a TDealService serving on a free 127.0.0.1 port from its own thread, with
// the lines it logs kept, for tests that talk to it over real sockets.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/server.h"

namespace kestrel::testing {

class TRunningService {
 public:
  // Returns once the service accepts connections.
  explicit TRunningService(service::TCatalogue catalogue, service::TPriceOptions prices = {},
                           service::TServeLimits limits = {});
  ~TRunningService() { Stop(); }
  TRunningService(const TRunningService&) = delete;
  TRunningService& operator=(const TRunningService&) = delete;

  // Ends serving and waits for it, so every line is logged. Safe to call twice.
  void Stop();
  service::TDealService& Service() { return FService; }
  int Port() const { return FPort; }
  // The lines logged so far, in order.
  std::vector<std::string> Log();

 private:
  std::mutex FLogMutex;
  std::vector<std::string> FLog;
  service::TDealService FService;
  int FPort = 0;
  std::thread FThread;
};

}  // namespace kestrel::testing
