// TConnectionLoop: accepting, receiving and time-outs on the loop's thread; serving and writing
// on the workers. A connection is either the loop's (watched for bytes, under a deadline) or,
// while one request of it is served, its worker's alone.
#include "service/connection_loop.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "service/request_stream.h"

namespace kestrel::service {

struct TConnectionLoop::TConnection {
  int Fd = -1;
  std::string Received;  // bytes not yet served, at most one head and body
  TRequestFrame Frame;   // the request a worker serves
  std::size_t Served = 0;
  bool Watched = false;     // in the epoll set
  bool Busy = false;        // a worker holds it
  bool Started = false;     // bytes of the next request came: Deadline is the request's
  bool PeerClosed = false;  // the client sends no more
  bool Keep = false;        // the worker's verdict: the connection may carry another request
  bool Lingering = false;   // answered and shut for writing; what still comes is dropped
  std::chrono::steady_clock::time_point Deadline;
};

namespace {

// Open files kept for everything but connections: the catalogue, the log, the loop's own.
constexpr std::size_t kFileReserve = 64;
constexpr std::size_t kReceiveChunk = 16 * 1024;
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// Time-outs are checked by a walk over the connections, at most this often, so many deadlines
// close together cost one walk, not one each.
constexpr auto kSweepInterval = std::chrono::milliseconds(10);
// How long a closing connection's late bytes (a refused body, say) are read and dropped, so
// closing with them unread does not reset the connection before the client reads its answer.
constexpr auto kLinger = std::chrono::seconds(2);

std::size_t ConnectionCap(std::size_t wanted) {
  if (wanted != 0) return wanted;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 4096;
  return files.rlim_cur > 2 * kFileReserve ? files.rlim_cur - kFileReserve : kFileReserve;
}

const char* ReasonOf(int status) {
  return status == 408 ? "Request Timeout" : "Request Header Fields Too Large";
}

// Sends all of data before deadline; false when the client does not take it in time or the
// connection broke.
bool SendAll(int fd, std::string_view data, std::chrono::steady_clock::time_point deadline) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd room{fd, POLLOUT, 0};
    if (::poll(&room, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
  return true;
}

}  // namespace

std::string RefusalText(int status, const TServeLimits& limits) {
  switch (status) {
    case 400:
      return "The request's Content-Length is not one whole number.\n";
    case 408:
      return "The request did not arrive whole in time.\n";
    case 411:
      return "A request body must come with a Content-Length.\n";
    case 413:
      return "The request body is over " + std::to_string(limits.MaxBodyBytes) + " bytes.\n";
    case 431:
      return "The request head is over " + std::to_string(limits.MaxHeadBytes) + " bytes.\n";
    default:
      return "";
  }
}

TConnectionLoop::TConnectionLoop(TServeLimits limits, TServe serve, TLog log)
    : FLimits(limits), FServe(std::move(serve)), FLog(std::move(log)) {
  if (FLimits.Workers == 0) FLimits.Workers = std::max(2u, std::thread::hardware_concurrency());
  FLimits.MaxConnections = ConnectionCap(FLimits.MaxConnections);
  FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TConnectionLoop::~TConnectionLoop() {
  for (const int fd : {FListen, FEpoll, FWake})
    if (fd >= 0) ::close(fd);
}

int TConnectionLoop::Bind(const std::string& address, int port) {
  const std::string failure = "Cannot listen on " + address + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    throw std::runtime_error(failure);
  int fd = -1;
  for (const addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) throw std::runtime_error(failure);
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  const int boundPort = bound.ss_family == AF_INET6
                            ? ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port)
                            : ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
  if (FListen >= 0) ::close(FListen);
  FListen = fd;
  return boundPort;
}

// ---- The loop

bool TConnectionLoop::Run() {
  if (FListen < 0 || FWake < 0) return false;
  FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (FEpoll < 0) return false;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = FWake;
  ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FWake, &wake);
  FAcceptPaused = true;
  PauseAccept(false);
  FRunning = true;
  for (std::size_t i = 0; i < FLimits.Workers; ++i) FWorkers.emplace_back([this] { Work(); });

  epoll_event events[256];
  while (!FStopping) {
    int timeout = -1;
    if (FNextSweep != TClock::time_point::max())
      timeout = static_cast<int>(std::max<std::int64_t>(
          0, std::chrono::ceil<std::chrono::milliseconds>(FNextSweep - TClock::now()).count()));
    const int count = ::epoll_wait(FEpoll, events, std::size(events), timeout);
    if (count < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      const int fd = events[i].data.fd;
      if (fd == FListen) {
        Accept();
      } else if (fd == FWake) {
        std::uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t got = ::read(FWake, &wakes, sizeof wakes);
        TakeBack();
      } else if (const auto found = FConnections.find(fd);
                 found != FConnections.end() && !found->second->Busy) {
        Receive(*found->second);
      }
    }
    if (const auto now = TClock::now(); now >= FNextSweep) Sweep(now);
  }

  {
    std::lock_guard lock(FQueueMutex);
    FQueue.clear();
  }
  FQueueReady.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
  FWorkers.clear();
  for (auto& [fd, connection] : FConnections) ::close(fd);
  FConnections.clear();
  FDone.clear();
  ::close(FEpoll);
  FEpoll = -1;
  FRunning = false;
  return true;
}

void TConnectionLoop::Stop() {
  FStopping = true;
  FQueueReady.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t put = ::write(FWake, &one, sizeof one);
}

void TConnectionLoop::Accept() {
  while (FConnections.size() < FLimits.MaxConnections) {
    const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of files after all: wait for a close or a moment before trying again.
        FAcceptRetry = TClock::now() + kAcceptRetry;
        FNextSweep = std::min(FNextSweep, FAcceptRetry);
        PauseAccept(true);
      }
      return;
    }
    // An answer goes out in one send; Nagle's wait would only delay the next one in a pipeline.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto connection = std::make_unique<TConnection>();
    connection->Fd = fd;
    connection->Deadline = TClock::now() + FLimits.IdleTimeout;
    FNextSweep = std::min(FNextSweep, connection->Deadline);
    Watch(*connection, true);
    FConnections.emplace(fd, std::move(connection));
  }
  PauseAccept(true);
}

void TConnectionLoop::PauseAccept(bool paused) {
  if (paused == FAcceptPaused) return;
  FAcceptPaused = paused;
  if (paused) {
    ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, FListen, nullptr);
    return;
  }
  FAcceptRetry = TClock::time_point::max();
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = FListen;
  ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FListen, &event);
}

void TConnectionLoop::Watch(TConnection& connection, bool watched) {
  if (watched == connection.Watched) return;
  connection.Watched = watched;
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.fd = connection.Fd;
  ::epoll_ctl(FEpoll, watched ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, connection.Fd, &event);
}

void TConnectionLoop::Receive(TConnection& connection) {
  if (connection.Lingering) return Drain(connection);
  // Watched connections hold less than one head and body (Advance), so there is room.
  const std::size_t room = FLimits.MaxHeadBytes + FLimits.MaxBodyBytes - connection.Received.size();
  char buffer[kReceiveChunk];
  const ssize_t got = ::recv(connection.Fd, buffer, std::min(room, sizeof buffer), 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (got < 0) return Close(connection);
  if (got == 0) {
    connection.PeerClosed = true;
  } else if (!connection.Started) {
    connection.Started = true;
    connection.Deadline = TClock::now() + FLimits.RequestTimeout;
    FNextSweep = std::min(FNextSweep, connection.Deadline);
  }
  connection.Received.append(buffer, static_cast<std::size_t>(got));
  Advance(connection);
}

// Hands the next request to a worker once it is whole, answers a refused head, or waits.
void TConnectionLoop::Advance(TConnection& connection) {
  const TRequestFrame frame =
      FrameRequest(connection.Received, FLimits.MaxHeadBytes, FLimits.MaxBodyBytes);
  if (frame.State == TRequestFrame::TState::Refused && frame.HeadSize == 0)
    return AnswerAndClose(connection, frame.Status);
  if (frame.State == TRequestFrame::TState::Partial) {
    if (connection.PeerClosed) return Close(connection);
    return Watch(connection, true);
  }
  Watch(connection, false);
  connection.Frame = frame;
  connection.Busy = true;
  {
    std::lock_guard lock(FQueueMutex);
    FQueue.push_back(&connection);
  }
  FQueueReady.notify_one();
}

void TConnectionLoop::TakeBack() {
  std::vector<TConnection*> done;
  {
    std::lock_guard lock(FQueueMutex);
    done.swap(FDone);
  }
  for (TConnection* connection : done) {
    connection->Busy = false;
    if (!connection->Keep) {
      Linger(*connection);
      continue;
    }
    connection->Started = !connection->Received.empty();
    connection->Deadline =
        TClock::now() + (connection->Started ? FLimits.RequestTimeout : FLimits.IdleTimeout);
    FNextSweep = std::min(FNextSweep, connection->Deadline);
    Advance(*connection);
  }
}

void TConnectionLoop::Sweep(TClock::time_point now) {
  FNextSweep = TClock::time_point::max();
  if (FAcceptRetry <= now) PauseAccept(false);
  std::vector<TConnection*> expired;
  for (auto& [fd, connection] : FConnections) {
    if (connection->Busy) continue;
    if (connection->Deadline <= now)
      expired.push_back(connection.get());
    else
      FNextSweep = std::min(FNextSweep, connection->Deadline);
  }
  FNextSweep = std::max(std::min(FNextSweep, FAcceptRetry), now + kSweepInterval);
  for (TConnection* connection : expired) {
    if (connection->Started && !connection->Lingering)
      AnswerAndClose(*connection, 408);
    else
      Close(*connection);
  }
}

void TConnectionLoop::AnswerAndClose(TConnection& connection, int status) {
  const std::string text = RefusalText(status, FLimits);
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                             std::to_string(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
  // Best effort: a client too slow to send is not waited for to read either.
  [[maybe_unused]] const ssize_t sent =
      ::send(connection.Fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (FLog) FLog("- - " + std::to_string(status));
  Linger(connection);
}

void TConnectionLoop::Linger(TConnection& connection) {
  ::shutdown(connection.Fd, SHUT_WR);
  connection.Lingering = true;
  connection.Received.clear();
  connection.Deadline = TClock::now() + std::min<TClock::duration>(kLinger, FLimits.IdleTimeout);
  FNextSweep = std::min(FNextSweep, connection.Deadline);
  Watch(connection, true);
}

void TConnectionLoop::Drain(TConnection& connection) {
  char buffer[kReceiveChunk];
  const ssize_t got = ::recv(connection.Fd, buffer, sizeof buffer, 0);
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
    Close(connection);
}

void TConnectionLoop::Close(TConnection& connection) {
  const int fd = connection.Fd;
  ::close(fd);  // also leaves the epoll set
  FConnections.erase(fd);
  if (FConnections.size() < FLimits.MaxConnections && FAcceptRetry == TClock::time_point::max())
    PauseAccept(false);
}

// ---- The workers

void TConnectionLoop::Work() {
  for (;;) {
    TConnection* connection = nullptr;
    {
      std::unique_lock lock(FQueueMutex);
      FQueueReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
      if (FStopping) return;
      connection = FQueue.front();
      FQueue.pop_front();
    }
    Serve(*connection);
    {
      std::lock_guard lock(FQueueMutex);
      FDone.push_back(connection);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(FWake, &one, sizeof one);
  }
}

void TConnectionLoop::Serve(TConnection& connection) {
  const TRequestFrame& frame = connection.Frame;
  const bool refused = frame.State == TRequestFrame::TState::Refused;
  const bool closeAfter = refused || ++connection.Served >= FLimits.MaxRequestsPerConnection;
  TRequestStream stream(connection.Fd, std::string_view(connection.Received).substr(0, frame.Size));
  bool keep = false;
  try {
    keep = FServe(stream, refused ? frame.Status : 0, closeAfter);
  } catch (const std::exception& error) {
    if (FLog) FLog(std::string("error: ") + error.what());
  }
  const bool sent = SendAll(connection.Fd, stream.Answer(), TClock::now() + FLimits.WriteTimeout);
  connection.Keep = keep && sent && !closeAfter;
  connection.Received.erase(0, frame.Size);
}

}  // namespace kestrel::service
