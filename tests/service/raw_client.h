// TRawClient: a loopback TCP connection that sends exactly the bytes a test gives, for requests
// no HTTP client library sends: a byte at a time, pipelined, with forged paths or oversized
// bodies.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::testing {

struct TRawAnswer {
  int Status = 0;
  std::string Head;  // status line and fields, through the blank line
  std::string Body;  // Content-Length bytes
};

class TRawClient {
 public:
  // Connects to 127.0.0.1:port; throws std::runtime_error when it cannot.
  explicit TRawClient(int port);
  ~TRawClient();
  TRawClient(const TRawClient&) = delete;
  TRawClient& operator=(const TRawClient&) = delete;

  // Sends all of bytes; false once the service has closed the connection.
  bool Send(std::string_view bytes);
  // Tells the service nothing more comes, leaving the answers to read.
  void ShutdownWrite();
  // The next answer (its body by its Content-Length); std::nullopt when the connection
  // closes before one is whole or timeout passes.
  std::optional<TRawAnswer> ReadAnswer(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the service closes the connection within timeout; the bytes that came before the
  // close are left in Unread().
  bool ClosedWithin(std::chrono::milliseconds timeout);
  const std::string& Unread() const { return FUnread; }

 private:
  // Reads what is there, waiting until deadline; false on close or time-out.
  bool ReadMore(std::chrono::steady_clock::time_point deadline);

  int FFd = -1;
  bool FClosed = false;
  std::string FUnread;
};

// Raises this process's soft limit of open files to at least wanted, as far as the hard limit
// allows; returns the soft limit now in force.
std::size_t RaiseOpenFileLimit(std::size_t wanted);

}  // namespace kestrel::testing
