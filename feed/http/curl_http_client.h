// The libcurl implementation of the HTTP client: proxy with Basic credentials, cookies kept
// for the client's lifetime, an idle callback while a request waits, and cancellation.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "feed/export.h"
#include "feed/http/http_client.h"

namespace simplerss {

// The HTTP proxy a client connects through.
struct TProxySettings {
  std::string Server;  // empty: no proxy, and proxy variables of the environment are ignored
  int Port = 0;        // with a server set, a port outside 1..65535 (0 above all) fails requests
  // The proxy user name; empty for no credentials.
  std::string Username;
  std::string Password;  // sent with Username as HTTP Basic proxy credentials
};

// libcurl client. One handle lives for the client's lifetime, so cookies set by one answer
// are sent with the next and connections are reused. Sends Accept "text/html, */*" and
// User-Agent "Mozilla/3.0 (compatible; Indy Library)"; follows no redirect; no read time-out
// (only connecting is limited, to 30 seconds); http and https URLs only.
//
// Errors (EHTTPError::what()):
//   non-2xx answer          the status line as received, e.g. "HTTP/1.1 404 Not Found"
//   transport failure       libcurl's error text, e.g. "Failed to connect to ... refused"
//   Cancel()                "Operation aborted." (an EHTTPAborted)
//   Get() while one runs    "The client is busy with another request."
//   proxy port not 1..65535 "The proxy port 0 is not valid."
//   body over the limit     "The response body is larger than 67108864 bytes."
class SIMPLERSS_API TCurlHTTPClient : public THTTPClient {
 public:
  // The default body size limit: 64 MiB.
  static constexpr std::size_t kDefaultMaxBodySize = std::size_t{64} << 20;

  TCurlHTTPClient();
  ~TCurlHTTPClient() override;
  TCurlHTTPClient(const TCurlHTTPClient&) = delete;
  TCurlHTTPClient& operator=(const TCurlHTTPClient&) = delete;

  // Blocks until the answer is complete, calling the idle callback meanwhile. The client
  // must not be destroyed from inside its own idle callback.
  void Get(const std::string& url, std::ostream& body) override;
  THTTPConditionalResult GetIfChanged(const std::string& url, const THTTPValidators& known,
                                      std::ostream& body) override;

  // Taken at the start of each request; a change during a request applies to the next one.
  const TProxySettings& Proxy() const { return FProxy; }
  // Sets the proxy for the next request.
  void SetProxy(TProxySettings proxy) { FProxy = std::move(proxy); }

  // Called at least every 250 ms while a request waits (the caller processes its UI events
  // there). It may call Cancel(), or Get() on another client; Get() on this client throws
  // the busy error. An exception thrown by the callback ends the request and passes on.
  // Taken at the start of each request.
  void SetIdleCallback(std::function<void()> callback) { FIdle = std::move(callback); }
  // Ends the request in flight: its Get() then throws EHTTPAborted "Operation aborted.".
  // No effect when nothing is in flight. Safe from any thread.
  void Cancel() { FCancelled = true; }
  // True while a request of this client runs (inside its idle callback, for example).
  bool Busy() const { return FBusy; }

  // Bodies larger than this fail the request; 0 means no limit. Taken at each request start.
  std::size_t MaxBodySize() const { return FMaxBodySize; }
  // Sets the body size limit for the next request; 0 for none.
  void SetMaxBodySize(std::size_t bytes) { FMaxBodySize = bytes; }

 private:
  struct SIMPLERSS_LOCAL TImpl;
  // known nullptr: an unconditional Get.
  THTTPConditionalResult Transfer(const std::string& url, const THTTPValidators* known,
                                  std::ostream& body);

  std::unique_ptr<TImpl> FImpl;
  TProxySettings FProxy;
  std::function<void()> FIdle;
  std::atomic<bool> FCancelled = false;
  bool FBusy = false;
  std::size_t FMaxBodySize = kDefaultMaxBodySize;
};

}  // namespace simplerss
