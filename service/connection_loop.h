// TConnectionLoop: the service's connections on one epoll loop, and a fixed pool of workers
// that serve the requests the loop has read whole. Waiting for clients costs a socket and a few
// bytes, never a thread: idle and slow clients cannot hold up the others.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "service/request_frame.h"

namespace httplib {
class Stream;
}

namespace kestrel::service {

struct TServeLimits {
  // Threads serving requests; 0: one per core. A worker never waits for a client's bytes,
  // only for room in its socket while writing an answer (WriteTimeout at most).
  std::size_t Workers = 0;
  // A connection that sends no byte of a request for this long is closed without an answer.
  std::chrono::milliseconds IdleTimeout{5000};
  // A request not received whole (head and body) this long after its first byte is answered
  // 408 and its connection closed, however steadily its bytes trickle in.
  std::chrono::milliseconds RequestTimeout{5000};
  // An answer not taken by the client within this time closes its connection.
  std::chrono::milliseconds WriteTimeout{5000};
  // A head (request line and fields) over this size is answered 431.
  std::size_t MaxHeadBytes = 16 * 1024;
  // No route reads a body: a small one is received and dropped, a larger one is answered 413
  // without being read.
  std::size_t MaxBodyBytes = 1024;
  // Requests answered on one connection before it is closed.
  std::size_t MaxRequestsPerConnection = 100;
  // Connections held at once; further ones wait in the listen queue until one closes.
  // 0: the process's open-file limit less a reserve for other files.
  std::size_t MaxConnections = 0;
};

// The plain-text body that answers a request refused with status (408, 431 and the statuses of
// TRequestFrame) under limits, ending in a newline; "" for any other status.
std::string RefusalText(int status, const TServeLimits& limits);

class TConnectionLoop {
 public:
  // Answers one request read whole into stream: its bytes, or only its head when refusal is not
  // 0, the status (from TRequestFrame) to answer without reading the body. closeAfter: the
  // answer must announce that the connection closes. Returns whether the connection may carry
  // another request. Called on a worker thread, one request of a connection at a time, in the
  // order they came; throwing closes the connection.
  using TServe = std::function<bool(httplib::Stream& stream, int refusal, bool closeAfter)>;
  // Receives "- - 408" and "- - 431" for requests answered before their head was read whole,
  // and "error: <text>" when serving throws; called from the loop's and the workers' threads.
  using TLog = std::function<void(const std::string& line)>;

  TConnectionLoop(TServeLimits limits, TServe serve, TLog log);
  ~TConnectionLoop();
  TConnectionLoop(const TConnectionLoop&) = delete;
  TConnectionLoop& operator=(const TConnectionLoop&) = delete;

  // Listens on address and port (0: a free port); returns the port bound. Throws
  // std::runtime_error "Cannot listen on <address>:<port>" when that fails.
  int Bind(const std::string& address, int port);
  // Serves until Stop(), then closes every connection (answers being written are finished
  // first). Returns false at once when Bind has not succeeded or the loop cannot be set up.
  bool Run();
  // Ends Run(), or makes a later Run() return at once. Safe from any thread.
  void Stop();
  bool Running() const { return FRunning; }
  const TServeLimits& Limits() const { return FLimits; }

 private:
  struct TConnection;
  using TClock = std::chrono::steady_clock;

  void Accept();
  void PauseAccept(bool paused);
  void Receive(TConnection& connection);
  void Advance(TConnection& connection);
  void Watch(TConnection& connection, bool watched);
  void TakeBack();
  void Sweep(TClock::time_point now);
  void Expire(TConnection& connection, TClock::time_point deadline);
  void AnswerAndClose(TConnection& connection, int status);
  void Linger(TConnection& connection);
  void Drain(TConnection& connection);
  void Close(TConnection& connection);
  void Work();
  void Serve(TConnection& connection);

  TServeLimits FLimits;
  TServe FServe;
  TLog FLog;
  int FListen = -1;
  int FEpoll = -1;
  int FWake = -1;
  std::atomic<bool> FStopping = false;
  std::atomic<bool> FRunning = false;
  bool FAcceptPaused = false;
  TClock::time_point FAcceptRetry = TClock::time_point::max();
  TClock::time_point FNextSweep = TClock::time_point::max();
  // Owned and touched by the loop's thread, except a busy one, which its worker holds.
  std::unordered_map<int, std::unique_ptr<TConnection>> FConnections;

  std::mutex FQueueMutex;
  std::condition_variable FQueueReady;
  std::deque<TConnection*> FQueue;  // read whole, waiting for a worker
  std::vector<TConnection*> FDone;  // served, waiting for the loop
  std::vector<std::thread> FWorkers;
};

}  // namespace kestrel::service
