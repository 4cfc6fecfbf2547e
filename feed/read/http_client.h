// The HTTP client the feed component fetches with: an abstract GET-into-a-stream operation,
// and its libcurl implementation with proxy, cookies, idle callback and cancellation.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

namespace simplerss {

// A failed request: the host cannot be reached, the connection broke, the answer was not a
// 2xx status (a 3xx included: redirects are not followed), or the transfer was cancelled.
class EHTTPError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class THTTPClient {
 public:
  virtual ~THTTPClient() = default;
  // Writes the response body of an HTTP GET of url into body. Throws EHTTPError on failure;
  // for a non-2xx answer nothing of its body is written.
  virtual void Get(const std::string& url, std::ostream& body) = 0;
};

struct TProxySettings {
  std::string Server;  // empty: no proxy, and proxy variables of the environment are ignored
  int Port = 0;        // with a server set, port 0 fails every request
  std::string Username;
  std::string Password;  // sent as HTTP Basic proxy credentials
};

// libcurl client. One handle lives for the client's lifetime, so cookies set by one answer
// are sent with the next. Sends Accept "text/html, */*" and User-Agent
// "Mozilla/3.0 (compatible; Indy Library)"; no read time-out.
class TCurlHTTPClient : public THTTPClient {
 public:
  TCurlHTTPClient();
  ~TCurlHTTPClient() override;

  void Get(const std::string& url, std::ostream& body) override;

  const TProxySettings& Proxy() const { return FProxy; }
  void SetProxy(TProxySettings proxy) { FProxy = std::move(proxy); }

  // Called at least every 250 ms while a request waits (the caller processes its UI events
  // there). It may call Cancel() or start another Get() on another client.
  void SetIdleCallback(std::function<void()> callback) { FIdle = std::move(callback); }
  // Ends the request in flight: Get() then throws EHTTPError "Operation aborted.".
  // No effect when nothing is in flight.
  void Cancel() { FCancelled = true; }
  bool Busy() const { return FBusy; }

  // Bodies larger than this fail the request (default 64 MiB).
  void SetMaxBodySize(std::size_t bytes) { FMaxBodySize = bytes; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  TProxySettings FProxy;
  std::function<void()> FIdle;
  bool FCancelled = false;
  bool FBusy = false;
  std::size_t FMaxBodySize = 64u << 20;
};

}  // namespace simplerss
