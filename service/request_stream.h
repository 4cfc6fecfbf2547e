// TRequestStream: the HTTP layer's stream over one request already read whole, whose answer is
// gathered in memory and sent by the caller, so serving a request never waits on its client.
#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace kestrel::service {

class TRequestStream final : public httplib::Stream {
 public:
  // request must outlive the stream; fd is the connection's socket, asked only for addresses.
  TRequestStream(int fd, std::string_view request) : FFd(fd), FRequest(request) {}

  // Reads end (0) after the request's last byte: the bytes of a pipelined next request are
  // never visible here.
  bool is_readable() const override { return FAt < FRequest.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  // "" and -1 when the socket has no such address (it was closed by the peer meanwhile).
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return FFd; }

  // Everything written so far.
  const std::string& Answer() const { return FAnswer; }

 private:
  int FFd;
  std::string_view FRequest;
  std::size_t FAt = 0;
  std::string FAnswer;
};

}  // namespace kestrel::service
