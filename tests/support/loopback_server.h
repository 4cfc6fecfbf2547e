// TLoopbackServer: a real cpp-httplib server on a free 127.0.0.1 port, run in a background
// thread, for tests that need an HTTP peer.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kestrel::testing {

class TLoopbackServer {
 public:
  TLoopbackServer() = default;
  // Stops the server if it still runs.
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  // Registers a GET handler for a path pattern (a regular expression over the whole path, as
  // cpp-httplib takes it). Register before Start().
  TLoopbackServer& Get(const std::string& pattern, httplib::Server::Handler handler);
  // The server itself, for anything Get() does not cover.
  httplib::Server& Server() { return FServer; }

  // Binds a free port on 127.0.0.1 and serves from a background thread; returns once
  // connections are being accepted. One start per object: throws std::runtime_error when
  // started before, or when no port can be bound.
  void Start();
  // Wakes handlers blocked in WaitUntil(), stops the server and joins its thread. Safe to
  // call twice or without Start().
  void Stop();

  // The bound port; 0 before Start().
  int Port() const { return FPort; }
  // "http://127.0.0.1:<port>" followed by pathAndQuery (which should start with "/").
  std::string Url(const std::string& pathAndQuery) const;

  // For handlers that hold an answer back: returns true as soon as ready() holds, false when
  // Stop() begins or the timeout passes first. ready() is polled every few milliseconds.
  bool WaitUntil(const std::function<bool()>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  httplib::Server FServer;
  std::thread FThread;
  int FPort = 0;
  std::mutex FMutex;
  std::condition_variable FStopping;
  bool FStopRequested = false;
};

// A port on 127.0.0.1 that nothing listens on: bound once to learn a free number, then
// released. Another process could take it meanwhile, which is unlikely enough for tests.
int UnusedLoopbackPort();

}  // namespace kestrel::testing
