// TRawClient: blocking socket calls bounded by poll.
#include "tests/service/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace kestrel::testing {

// Opens a blocking loopback connection, sends raw bytes, and gathers what comes back in FUnread,
// from whose front whole answers are cut. ReadAnswer and ClosedWithin both receive through
// ReadMore, which polls against a deadline fixed once per call, so a slow trickle of bytes cannot
// extend the wait. FClosed, once set, stays set.
TRawClient::TRawClient(int port) {
  FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (FFd < 0 || ::connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Kept before close and the string building, which may overwrite errno. The descriptor is
    // closed here because a throwing constructor never reaches the destructor.
    const int error = errno;
    if (FFd >= 0) ::close(FFd);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port) + ": errno " +
                             std::to_string(error));
  }
}

TRawClient::~TRawClient() { ::close(FFd); }

bool TRawClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // With MSG_NOSIGNAL a closed peer gives an error return instead of a SIGPIPE that would end
    // the test process.
    const ssize_t sent = ::send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void TRawClient::ShutdownWrite() { ::shutdown(FFd, SHUT_WR); }

bool TRawClient::ReadMore(std::chrono::steady_clock::time_point deadline) {
  if (FClosed) return false;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd fd{FFd, POLLIN, 0};
  // A negative timeout would make poll wait forever, so a passed deadline becomes 0, which still
  // picks up bytes already there.
  if (::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) <= 0) return false;
  char buffer[16384];
  const ssize_t got = ::recv(FFd, buffer, sizeof buffer, 0);
  if (got <= 0) {
    FClosed = true;
    return false;
  }
  FUnread.append(buffer, static_cast<std::size_t>(got));
  return true;
}

std::optional<TRawAnswer> TRawClient::ReadAnswer(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t end = 0;
  while ((end = FUnread.find("\r\n\r\n")) == std::string::npos)
    if (!ReadMore(deadline)) return std::nullopt;
  TRawAnswer answer;
  answer.Head = FUnread.substr(0, end + 4);
  if (answer.Head.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
  answer.Status = std::stoi(answer.Head.substr(9, 3));
  std::size_t length = 0;
  // 18 is the length of "\r\nContent-Length: ". Without the field length stays 0 and the body is
  // empty.
  if (const auto field = answer.Head.find("\r\nContent-Length: "); field != std::string::npos)
    length = std::stoul(answer.Head.substr(field + 18));
  while (FUnread.size() < answer.Head.size() + length)
    if (!ReadMore(deadline)) return std::nullopt;
  answer.Body = FUnread.substr(answer.Head.size(), length);
  // Bytes after this answer stay, so the next call can return a pipelined one.
  FUnread.erase(0, answer.Head.size() + length);
  return answer;
}

bool TRawClient::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ReadMore(deadline)) {
  }
  return FClosed;
}

std::size_t RaiseOpenFileLimit(std::size_t wanted) {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < wanted) {
    files.rlim_cur = std::min<rlim_t>(wanted, files.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
  }
  return files.rlim_cur;
}

}  // namespace kestrel::testing
