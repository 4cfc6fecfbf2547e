// TLoopbackServer: start, stop and the waiting helper for handlers.
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kestrel::testing {

TLoopbackServer::~TLoopbackServer() { Stop(); }

TLoopbackServer& TLoopbackServer::Get(const std::string& pattern,
                                      httplib::Server::Handler handler) {
  FServer.Get(pattern, std::move(handler));
  return *this;
}

void TLoopbackServer::Start() {
  // FPort doubles as the mark of a start. Stop() leaves it set, so a stopped server cannot be
  // started again.
  if (FPort != 0) throw std::runtime_error("The loopback server was started before.");
  const int port = FServer.bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("The loopback server could not bind a port.");
  FPort = port;
  FThread = std::thread([this] { FServer.listen_after_bind(); });
  // stop() is a no-op until the accept loop runs, so Stop() must not come before it does.
  // The socket already listens, so early clients only queue.
  while (!FServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TLoopbackServer::Stop() {
  {
    // Set under the mutex, so a handler between its check of the flag and its wait cannot miss the
    // wake-up.
    std::lock_guard lock(FMutex);
    FStopRequested = true;
  }
  FStopping.notify_all();
  // Handlers are woken first because the join waits for those still running. The thread is not
  // joinable without a start or after an earlier stop.
  if (FThread.joinable()) {
    FServer.stop();
    FThread.join();
  }
}

std::string TLoopbackServer::Url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + pathAndQuery;
}

// ready() runs with FMutex held, so it must not call Stop() or WaitUntil() on this object.
bool TLoopbackServer::WaitUntil(const std::function<bool()>& ready,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(FMutex);
  for (;;) {
    // Asked before the stop flag and the deadline, so a condition that already holds wins even
    // with a zero timeout.
    if (ready()) return true;
    if (FStopRequested || std::chrono::steady_clock::now() >= deadline) return false;
    // Only Stop() notifies; a change in ready() is noticed when these 5 ms run out.
    FStopping.wait_for(lock, std::chrono::milliseconds(5));
  }
}

int UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  // Saved because close() may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!bound) throw std::runtime_error(std::string("bind: ") + std::strerror(error));
  return ntohs(address.sin_port);
}

}  // namespace kestrel::testing
