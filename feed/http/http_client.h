// The HTTP client interface the feed component fetches with: one GET-into-a-stream operation
// and its failure. Knows nothing of libcurl; the libcurl client is in curl_http_client.h.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace simplerss {

// A failed request: the host cannot be reached, the connection broke, the answer was not a
// 2xx status (a 3xx included: redirects are not followed; EHTTPStatusError below), or the
// transfer was cancelled.
// what() never holds the proxy password.
class EHTTPError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server answered, with a status outside 2xx: what() is the status line as received
// (e.g. "HTTP/1.1 404 Not Found"), or "HTTP status <code>" when there was none.
class EHTTPStatusError : public EHTTPError {
 public:
  EHTTPStatusError(int status, const std::string& what) : EHTTPError(what), FStatus(status) {}
  int Status() const { return FStatus; }

 private:
  int FStatus;
};

class THTTPClient {
 public:
  virtual ~THTTPClient() = default;
  // Writes the response body of an HTTP GET of url into body. Throws EHTTPError on failure;
  // for a non-2xx answer nothing of its body is written. A transfer that breaks off after
  // a 2xx status may leave part of the body written.
  virtual void Get(const std::string& url, std::ostream& body) = 0;
};

}  // namespace simplerss
