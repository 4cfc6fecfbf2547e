/// @file
/// The libcurl implementation of the HTTP client (library kestrel_feed_curl): redirections,
/// compression, time-outs, proxy with Basic credentials, cookies kept for the client's
/// lifetime, an idle callback while a request waits, and cancellation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/export.h"
#include "feed/http/http_client.h"

namespace simplerss {

/// The proxy a TCurlHTTPClient sends its requests through.
struct TProxySettings {
  std::string Server;  ///< empty: no proxy, and proxy variables of the environment are ignored
  int Port = 0;        ///< with a server set, a port outside 1..65535 (0 above all) fails requests
  /// The proxy user name; empty for no credentials.
  std::string Username;
  std::string Password;  ///< sent with Username as HTTP Basic proxy credentials
};

/// One request header beyond the defaults: Name without ':' or line breaks, Value without line
/// breaks.
struct THTTPHeader {
  /// The header's name, e.g. "Accept-Language"; matched to the defaults in any letter case.
  std::string Name;
  /// The header's value, sent as given; may be empty.
  std::string Value;
  /// Equal when name and value are equal, text for text.
  bool operator==(const THTTPHeader&) const = default;
};

/// The libcurl client (library kestrel_feed_curl). One handle lives for the client's
/// lifetime, so cookies set by one answer are sent with the next and connections are reused.
///
/// Requests: GET of http and https URLs only, with Accept "text/html, */*", User-Agent
/// "Mozilla/3.0 (compatible; Indy Library)" (both settable), Accept-Encoding naming every
/// content coding libcurl was built with (gzip, deflate, br, zstd); the body is decoded before
/// it is written. Redirections (301, 302, 303, 307, 308) are followed, at most 10 per
/// request, never from https to http and only to http or https; THTTPResponse says where the
/// answer came from and where a resource moved for good.
///
/// Errors (what()):
///   non-2xx answer           EHTTPStatusError "HTTP/1.1 404 Not Found (<final URL>)"
///   no connection            EHTTPConnectError "Cannot connect to 127.0.0.1 port 9: Connection
///                            refused"
///   connecting too long      EHTTPTimeoutError "Timed out after 15 s connecting to <host> port
///                            <port>"
///   no data too long         EHTTPTimeoutError "Timed out after 30 s without data from <url>"
///   redirection refused      EHTTPRedirectError (see http_client.h)
///   other transport failure  EHTTPError with libcurl's text, e.g. "Recv failure: Connection
///                            reset by peer"
///   Cancel()                 EHTTPAborted "Operation aborted."
///   Get() while one runs     EHTTPError "The client is busy with another request."
///   proxy port not 1..65535  EHTTPError "The proxy port 0 is not valid."
///   body over the limit      EHTTPError "The response body is larger than 67108864 bytes."
///                            (counted after decoding)
///   header line too long     EHTTPError "A response header is longer than 102400 bytes (<url>)"
class SIMPLERSS_API TCurlHTTPClient : public THTTPClient {
 public:
  /// The default body size limit: 64 MiB.
  static constexpr std::size_t kDefaultMaxBodySize = std::size_t{64} << 20;
  /// The default ConnectTimeout(): 15 s.
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{15000};
  /// The default StallTimeout(): 30 s.
  static constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};
  /// The most redirections one request follows; one more fails with EHTTPRedirectError.
  static constexpr int kMaxRedirections = 10;
  /// The User-Agent sent until SetUserAgent is called.
  static constexpr const char* kDefaultUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

  TCurlHTTPClient();
  ~TCurlHTTPClient() override;
  TCurlHTTPClient(const TCurlHTTPClient&) = delete;
  TCurlHTTPClient& operator=(const TCurlHTTPClient&) = delete;

  /// Blocks until the answer is complete, calling the idle callback meanwhile. The client
  /// must not be destroyed from inside its own idle callback.
  void Get(const std::string& url, std::ostream& body) override;
  THTTPResponse GetIfChanged(const std::string& url, const THTTPValidators& known,
                             std::ostream& body) override;

  /// Taken at the start of each request; a change during a request applies to the next one.
  const TProxySettings& Proxy() const { return FProxy; }
  /// Sets the proxy for the next request.
  void SetProxy(TProxySettings proxy) { FProxy = std::move(proxy); }

  /// Called at least every 250 ms while a request waits (the caller processes its UI events
  /// there). It may call Cancel(), or Get() on another client; Get() on this client throws
  /// the busy error. An exception thrown by the callback ends the request and passes on.
  /// Taken at the start of each request.
  void SetIdleCallback(std::function<void()> callback) { FIdle = std::move(callback); }
  /// Ends the request in flight at once: its Get() then throws EHTTPAborted "Operation
  /// aborted.". No effect when nothing is in flight. Safe from any thread.
  void Cancel() { FCancelled = true; }
  /// True while a request of this client runs (inside its idle callback, for example).
  bool Busy() const { return FBusy; }

  /// Bodies larger than this (after decoding) fail the request; 0 means no limit. Taken at
  /// each request start.
  std::size_t MaxBodySize() const { return FMaxBodySize; }
  /// Sets the body size limit for the next request; 0 for none.
  void SetMaxBodySize(std::size_t bytes) { FMaxBodySize = bytes; }

  ///@{
  /// How long making a connection may take (15 s by default): longer fails with
  /// EHTTPTimeoutError. Throws EArgumentError "The connect time-out must be positive."
  /// for zero or less. Taken at each request start.
  std::chrono::milliseconds ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(std::chrono::milliseconds timeout);
  ///@}
  ///@{
  /// How long a request may wait with nothing arriving (30 s by default), counted from the
  /// connection and again from every byte received: a server that accepts and never answers,
  /// or stops in the middle of a body, fails with EHTTPTimeoutError. A slow but steady
  /// transfer may take any time. Zero: no limit. Throws EArgumentError "The stall
  /// time-out must not be negative." below zero. Taken at each request start.
  std::chrono::milliseconds StallTimeout() const { return FStallTimeout; }
  void SetStallTimeout(std::chrono::milliseconds timeout);
  ///@}

  ///@{
  /// The User-Agent header; kDefaultUserAgent at first. Empty: no User-Agent header. Throws
  /// std::invalid_argument "A request header holds a line break." for a text with CR or LF.
  const std::string& UserAgent() const { return FUserAgent; }
  void SetUserAgent(std::string userAgent);
  ///@}
  ///@{
  /// Headers sent with every request besides the defaults, in order. One named like a default
  /// (Accept, User-Agent; any letter case) replaces it; an empty value sends the header
  /// empty. Throws EArgumentError "A request header holds a line break." for a CR or
  /// LF anywhere, and "A request header name is not valid: <name>" for an empty name or one
  /// holding a blank or ':'. Validators of a conditional request are added after these.
  const std::vector<THTTPHeader>& ExtraHeaders() const { return FExtraHeaders; }
  void SetExtraHeaders(std::vector<THTTPHeader> headers);
  ///@}

  ///@{
  /// A file of PEM certificates that https servers are checked against in place of the
  /// system's; "" (at first) for the system's. Servers are always verified. A file that cannot
  /// be read fails the next https request with libcurl's text. Taken at each request start.
  const std::string& CAFile() const { return FCAFile; }
  void SetCAFile(std::string path) { FCAFile = std::move(path); }
  ///@}

 private:
  struct SIMPLERSS_LOCAL TImpl;
  /// known nullptr: an unconditional Get.
  THTTPResponse Transfer(const std::string& url, const THTTPValidators* known, std::ostream& body);
  /// Throws the exception for a failed transfer of url (code: libcurl's result).
  [[noreturn]] void ThrowTransportError(int code, const std::string& url,
                                        const TProxySettings& proxy,
                                        std::chrono::milliseconds connectTimeout) const;

  std::unique_ptr<TImpl> FImpl;
  TProxySettings FProxy;
  std::function<void()> FIdle;
  std::atomic<bool> FCancelled = false;
  bool FBusy = false;
  std::size_t FMaxBodySize = kDefaultMaxBodySize;
  std::chrono::milliseconds FConnectTimeout = kDefaultConnectTimeout;
  std::chrono::milliseconds FStallTimeout = kDefaultStallTimeout;
  std::string FUserAgent = kDefaultUserAgent;
  std::vector<THTTPHeader> FExtraHeaders;
  std::string FCAFile;
};

}  // namespace simplerss
