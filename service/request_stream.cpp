// TRequestStream: reads from the request's bytes, writes to the answer's, addresses from the
// socket.
#include "service/request_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace kestrel::service {

namespace {

using TNameCall = int (*)(int, sockaddr*, socklen_t*);

// Serves both directions because getpeername and getsockname share one signature. The outputs are
// reset first, so a failed call or a family other than IPv4 and IPv6 leaves the empty text and -1,
// not the caller's old values.
void AddressOf(int fd, TNameCall name, std::string& ip, int& port) {
  ip.clear();
  port = -1;
  // Large enough for either family; ss_family then tells which layout the bytes have.
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (name(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return;
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

ssize_t TRequestStream::read(char* ptr, size_t size) {
  // FAt never passes the request's size, so the subtraction cannot wrap. With 10 bytes, FAt 8 and
  // size 4 this copies 2, and the next call returns 0.
  const std::size_t count = std::min(size, FRequest.size() - FAt);
  std::memcpy(ptr, FRequest.data() + FAt, count);
  FAt += count;
  return static_cast<ssize_t>(count);
}

ssize_t TRequestStream::write(const char* ptr, size_t size) {
  // Takes the whole block each time, so the HTTP layer never has to handle a short write.
  FAnswer.append(ptr, size);
  return static_cast<ssize_t>(size);
}

void TRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(FFd, &::getpeername, ip, port);
}

void TRequestStream::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(FFd, &::getsockname, ip, port);
}

}  // namespace kestrel::service
