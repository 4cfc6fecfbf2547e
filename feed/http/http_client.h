// The HTTP client interface the feed component fetches with: a GET into a stream, its
// conditional form, and their failures. Knows nothing of libcurl; the libcurl client is in
// curl_http_client.h.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>

#include "feed/export.h"

namespace simplerss {

// A failed request: the host cannot be reached, the connection broke, the answer was not a
// 2xx status (a 3xx included: redirects are not followed; EHTTPStatusError below), or the
// transfer was cancelled.
// what() never holds the proxy password.
class SIMPLERSS_API EHTTPError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request was ended by the client's own cancellation: what() is "Operation aborted.".
class SIMPLERSS_API EHTTPAborted : public EHTTPError {
 public:
  using EHTTPError::EHTTPError;
};

// What an earlier answer said about its version of a resource, sent back with the next
// request so that an unchanged resource costs a 304 Not Modified and no body (RFC 9110).
struct THTTPValidators {
  std::string ETag;          // as the ETag header gave it, quotes included; "" for none
  std::string LastModified;  // as the Last-Modified header gave it; "" for none

  bool operator==(const THTTPValidators&) const = default;
};

struct THTTPConditionalResult {
  bool NotModified = false;    // the answer was 304: nothing was written to the body
  THTTPValidators Validators;  // the ETag and Last-Modified headers of this answer
};

// The server answered, with a status outside 2xx: what() is the status line as received
// (e.g. "HTTP/1.1 404 Not Found"), or "HTTP status <code>" when there was none.
class SIMPLERSS_API EHTTPStatusError : public EHTTPError {
 public:
  EHTTPStatusError(int status, const std::string& what, std::string body = {})
      : EHTTPError(what), FStatus(status), FBody(std::move(body)) {}
  int Status() const { return FStatus; }
  /// The start of the answer's body (at most kErrorBodyLimit bytes, as sent: it may end
  /// inside a character), where a server often says why it refused; empty when it sent none.
  const std::string& Body() const { return FBody; }
  static constexpr std::size_t kErrorBodyLimit = 1024;

 private:
  int FStatus;
  std::string FBody;
};

class SIMPLERSS_API THTTPClient {
 public:
  virtual ~THTTPClient() = default;
  // Writes the response body of an HTTP GET of url into body. Throws EHTTPError on failure;
  // for a non-2xx answer nothing of its body is written. A transfer that breaks off after
  // a 2xx status may leave part of the body written.
  virtual void Get(const std::string& url, std::ostream& body) = 0;
  // Get, sending known's ETag as If-None-Match and its date as If-Modified-Since (each only
  // when not empty). A 304 answer is a success with NotModified set and nothing written;
  // every other answer is as for Get. This default sends no validators: it calls Get and
  // reports no validators, so a client without conditional requests still works.
  virtual THTTPConditionalResult GetIfChanged(const std::string& url, const THTTPValidators& known,
                                              std::ostream& body) {
    (void)known;
    Get(url, body);
    return {};
  }
};

}  // namespace simplerss
