/// @file
/// The HTTP client interface the feed component fetches with: a GET into a stream, its
/// conditional form, what an answer said about itself, and the failures. Knows nothing of
/// libcurl; the libcurl client is in curl_http_client.h (library kestrel_feed_curl).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>

#include "feed/export.h"
#include "feed/model/errors.h"

namespace simplerss {

/// A failed request: the host cannot be reached, the connection broke, the answer was not a
/// 2xx status, a redirection was refused, the body was too large, or the transfer was
/// cancelled. The subclasses below tell these apart; a plain EHTTPError is any other transport
/// failure, with libcurl's text (e.g. "Recv failure: Connection reset by peer").
/// what() never holds the proxy password, and an address in it is shown without the user
/// name and password it may carry (ShownAddress in feed/model/uri.h); the URL() of the
/// exceptions that have one keeps the address whole.
class SIMPLERSS_API EHTTPError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// The request was ended by the client's own cancellation: what() is "Operation aborted.".
class SIMPLERSS_API EHTTPAborted : public EHTTPError {
 public:
  using EHTTPError::EHTTPError;
};

/// The server answered with a status outside 2xx (after any redirections were followed).
/// what() is the status line as received followed by the final URL in parentheses, e.g.
/// "HTTP/1.1 404 Not Found (http://127.0.0.1:8642/feed)"; "HTTP status <code>" stands for the
/// status line when there was none. Status() is the code, URL() the address that answered.
class SIMPLERSS_API EHTTPStatusError : public EHTTPError {
 public:
  /// Made by an HTTP client: the status code, the message as described above, the answering
  /// URL and the start of the body (cut to kErrorBodyLimit bytes by the client).
  EHTTPStatusError(int status, const std::string& what, std::string url = {}, std::string body = {})
      : EHTTPError(what), FStatus(status), FURL(std::move(url)), FBody(std::move(body)) {}
  /// The HTTP status code of the answer, e.g. 404.
  int Status() const { return FStatus; }
  /// The URL that gave this answer (the last one of a redirection chain); may be empty when a
  /// client does not know it.
  const std::string& URL() const { return FURL; }
  /// The start of the answer's body (at most kErrorBodyLimit bytes, as sent: it may end
  /// inside a character), where a server often says why it refused; empty when it sent none.
  const std::string& Body() const { return FBody; }
  /// How many bytes of an error answer's body are kept in Body().
  static constexpr std::size_t kErrorBodyLimit = 1024;

 private:
  int FStatus;
  std::string FURL;
  std::string FBody;
};

/// No connection could be made: what() is "Cannot connect to <host> port <port>: <reason>"
/// ("Cannot connect to proxy <host> port <port>: <reason>" when a proxy was asked), the reason
/// being the system's (e.g. "Connection refused") or libcurl's text (e.g. "Couldn't resolve
/// host name").
class SIMPLERSS_API EHTTPConnectError : public EHTTPError {
 public:
  /// Made by an HTTP client: the message as described above, the host and the port.
  EHTTPConnectError(const std::string& what, std::string host, int port)
      : EHTTPError(what), FHost(std::move(host)), FPort(port) {}
  /// The host that could not be reached: the proxy's when a proxy was asked, else the URL's
  /// (the URL as ShownAddress shows it when it names no host).
  const std::string& Host() const { return FHost; }
  /// The port tried (the proxy's when a proxy was asked); 0 when the URL could not be split.
  int Port() const { return FPort; }

 private:
  std::string FHost;
  int FPort;
};

/// A time-out: connecting took longer than allowed ("Timed out after 15 s connecting to <host>
/// port <port>") or the transfer stalled, nothing arriving for the allowed time ("Timed out
/// after 500 ms without data from <url>"); the time is in whole seconds ("15 s") when it is
/// one, else in milliseconds ("500 ms").
class SIMPLERSS_API EHTTPTimeoutError : public EHTTPError {
 public:
  using EHTTPError::EHTTPError;
};

/// A redirection that is not followed: more than the allowed number in one request ("More
/// than 10 redirections, the last to <url>"), one from https to http ("Refused a redirection
/// from https to http: <url>") or one to another scheme ("Refused a redirection to a scheme
/// other than http and https: <url>"). URL() is the refused target.
class SIMPLERSS_API EHTTPRedirectError : public EHTTPError {
 public:
  /// Made by an HTTP client: the message as described above and the refused target.
  EHTTPRedirectError(const std::string& what, std::string url)
      : EHTTPError(what), FURL(std::move(url)) {}
  /// The redirection target that was not followed, resolved to an absolute URL.
  const std::string& URL() const { return FURL; }

 private:
  std::string FURL;
};

/// An answer beyond what the client reads: a body over the size limit ("The response body is
/// larger than N bytes.", decoded size counted) or a header line over libcurl's limit ("A
/// response header is longer than N bytes (URL)"). The server answered, so this is no
/// fault of the connection.
class SIMPLERSS_API EHTTPTooLargeError : public EHTTPError {
 public:
  using EHTTPError::EHTTPError;
};

/// What an earlier answer said about its version of a resource, sent back with the next
/// request so that an unchanged resource costs a 304 Not Modified and no body (RFC 9110).
struct THTTPValidators {
  std::string ETag;          ///< as the ETag header gave it, quotes included; "" for none
  std::string LastModified;  ///< as the Last-Modified header gave it; "" for none

  /// True when there is neither validator: a request with these is not conditional.
  bool Empty() const { return ETag.empty() && LastModified.empty(); }
  /// Equal when both validators are equal, text for text.
  bool operator==(const THTTPValidators&) const = default;
};

/// What a successful request learnt about the answer besides its body.
struct THTTPResponse {
  /// The answer was 304 to a conditional request: nothing was written to the body.
  bool NotModified = false;
  /// The ETag and Last-Modified headers of this answer.
  THTTPValidators Validators;
  /// The final status code (200, 304, ...); 0 when the client does not tell.
  int Status = 0;
  /// The URL that gave the answer, after redirections: the base of the document's relative
  /// links. The requested URL when nothing redirected or the client does not tell.
  std::string URL;
  /// The Content-Type header as received, e.g. "application/rss+xml; charset=utf-8"; "" for
  /// none.
  std::string ContentType;
  /// The Content-Location header as received, without the blanks around it: where the
  /// document itself lives, perhaps relative to URL (RFC 9110, 8.7); "" for none.
  std::string ContentLocation;
  /// Where the resource has moved for good: the target of the last permanent redirection
  /// (301 or 308) of an unbroken chain of permanent redirections starting at the requested
  /// URL. "" when the first answer was not a permanent redirection. A caller that keeps the
  /// address should use this one from now on.
  std::string MovedTo;
};

/// The former name of THTTPResponse.
using THTTPConditionalResult = THTTPResponse;

/// An HTTP client as the feed component uses it.
class SIMPLERSS_API THTTPClient {
 public:
  virtual ~THTTPClient() = default;
  /// Writes the response body of an HTTP GET of url into body. Throws EHTTPError (or one of
  /// its subclasses) on failure; for a non-2xx answer nothing of its body is written. A
  /// transfer that breaks off after a 2xx status may leave part of the body written.
  virtual void Get(const std::string& url, std::ostream& body) = 0;
  /// Get, sending known's ETag as If-None-Match and its date as If-Modified-Since (each only
  /// when not empty), and telling what the answer said (THTTPResponse). A 304 answer to a
  /// request that sent a validator is a success with NotModified set and nothing written;
  /// every other answer is as for Get. With empty validators this is a plain Get that also
  /// tells about the answer.
  /// This default sends no validators: it calls Get and reports the requested URL and
  /// nothing else, so a client without conditional requests still works.
  virtual THTTPResponse GetIfChanged(const std::string& url, const THTTPValidators& known,
                                     std::ostream& body) {
    (void)known;
    Get(url, body);
    THTTPResponse response;
    response.URL = url;
    return response;
  }
};

}  // namespace simplerss
