// TCurlHTTPClient: one libcurl easy handle and one multi handle per client, driven by hand so
// that the caller's idle callback runs while a transfer waits for the network, and so that a
// stalled transfer is noticed. Redirections are followed here, one transfer per hop, so each
// hop's target can be checked before it is asked.
#include "feed/http/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string_view>

#include "feed/model/text.h"
#include "feed/model/uri.h"

namespace simplerss {

namespace {

EHTTPTooLargeError BodyTooLarge(std::size_t limit) {
  return EHTTPTooLargeError("The response body is larger than " + std::to_string(limit) +
                            " bytes.");
}

using TClock = std::chrono::steady_clock;

// Well below the promised 250 ms, so a slow callback or a busy machine still keeps the promise.
constexpr auto kIdleInterval = std::chrono::milliseconds(100);
constexpr const char* kAcceptHeader = "Accept: text/html, */*";

const char* const kAborted = "Operation aborted.";
const char* const kBusy = "The client is busy with another request.";
const char* const kLineBreak = "A request header holds a line break.";

// ---------------------------------------------------------------------------------------------
// libcurl plumbing

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw EHTTPError("libcurl could not be initialised.");
  });
}

template <class T>
void SetOption(CURL* easy, CURLoption option, T value) {
  if (const CURLcode code = curl_easy_setopt(easy, option, value); code != CURLE_OK)
    throw EHTTPError(std::string("libcurl refused an option: ") + curl_easy_strerror(code));
}

void CheckMulti(CURLMcode code) {
  if (code != CURLM_OK) throw EHTTPError(curl_multi_strerror(code));
}

// What one request collects while libcurl runs it.
struct TTransfer {
  CURL* Easy = nullptr;
  std::ostream* Body = nullptr;
  std::size_t MaxBodySize = 0;
  std::size_t Received = 0;
  std::string StatusLine;       // of the last response head seen, without the line end
  bool InHead = true;           // a response head is being read: its blank line not yet seen
  THTTPValidators Validators;   // of the last response head seen
  std::string ContentLocation;  // of the last response head seen
  bool StatusRejected = false;
  std::string ErrorBody;  // the start of a refusal's body
  bool TooLarge = false;
  bool StreamFailed = false;
  // When something last arrived (a header line or body bytes, counted before decoding).
  TClock::time_point LastActivity = TClock::now();
  curl_off_t Downloaded = 0;
  bool Stalled = false;
};

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

bool IsRedirection(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsPermanent(long status) { return status == 301 || status == 308; }

constexpr long kNotModified = 304;

long ResponseCode(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// The body goes straight to the caller's stream, but only once the status says success.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  transfer.LastActivity = TClock::now();
  const long status = ResponseCode(transfer.Easy);
  if (IsRedirection(status)) {
    // Read and dropped, so the answer ends normally and its Location can be followed; within
    // the limit, so an endless one cannot keep the request forever.
    if (transfer.MaxBodySize != 0 && bytes > transfer.MaxBodySize - transfer.Received) {
      transfer.TooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
    transfer.Received += bytes;
    return bytes;
  }
  if (!IsSuccess(status)) {
    // Never the caller's stream; the start is kept for the error, then the transfer stops.
    transfer.StatusRejected = true;
    const std::size_t room = EHTTPStatusError::kErrorBodyLimit - transfer.ErrorBody.size();
    transfer.ErrorBody.append(data, std::min(bytes, room));
    return bytes < room ? bytes : CURL_WRITEFUNC_ERROR;
  }
  if (transfer.MaxBodySize != 0 && bytes > transfer.MaxBodySize - transfer.Received) {
    transfer.TooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.Body->write(data, static_cast<std::streamsize>(bytes));
  if (!*transfer.Body) {
    transfer.StreamFailed = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.Received += bytes;
  return bytes;
}

size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  transfer.LastActivity = TClock::now();
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    transfer.StatusLine = line;
    transfer.Validators = {};
    transfer.ContentLocation.clear();
    transfer.InHead = true;
    return bytes;
  }
  if (line == "\r\n" || line == "\n") transfer.InHead = false;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  const std::string_view name = line.substr(0, colon);
  if (EqualsIgnoreCase(name, "ETag")) transfer.Validators.ETag = TrimBlanks(line.substr(colon + 1));
  if (EqualsIgnoreCase(name, "Last-Modified"))
    transfer.Validators.LastModified = TrimBlanks(line.substr(colon + 1));
  if (EqualsIgnoreCase(name, "Content-Location"))
    transfer.ContentLocation = TrimBlanks(line.substr(colon + 1));
  return bytes;
}

// Raw body bytes arriving count as activity even when decoding holds them back.
int Progress(void* user, curl_off_t downloaded, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<TTransfer*>(user);
  if (downloaded != transfer.Downloaded) {
    transfer.Downloaded = downloaded;
    transfer.LastActivity = TClock::now();
  }
  return 0;
}

// "15 s" for whole seconds, "500 ms" otherwise.
std::string DurationText(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// A status line as the server sent it, cut short and without control characters, so a hostile
// answer cannot fill or garble a message.
std::string PrintableStatusLine(std::string_view line) {
  constexpr std::size_t kMaxLength = 200;
  std::string text;
  for (const char c : line.substr(0, kMaxLength))
    text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return text;
}

// Host and port of an URL as libcurl reads it; the port is the scheme's default when absent.
bool HostAndPort(const std::string& url, std::string& host, int& port) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  char* hostText = nullptr;
  char* portText = nullptr;
  const bool ok =
      curl_url_get(parsed.get(), CURLUPART_HOST, &hostText, 0) == CURLUE_OK &&
      curl_url_get(parsed.get(), CURLUPART_PORT, &portText, CURLU_DEFAULT_PORT) == CURLUE_OK;
  if (ok) {
    host = hostText;
    port = std::atoi(portText);
  }
  curl_free(hostText);
  curl_free(portText);
  return ok;
}

// A secret must not reach an error text, even if libcurl ever quotes the proxy address.
std::string WithoutSecret(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "********");
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Handles kept for the client's life

struct TCurlHTTPClient::TImpl {
  using TEasy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
  using TMulti = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
  using THeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

  TEasy Easy{nullptr, &curl_easy_cleanup};
  TMulti Multi{nullptr, &curl_multi_cleanup};
  THeaders Headers{nullptr, &curl_slist_free_all};  // of the request in flight
  char ErrorText[CURL_ERROR_SIZE] = {};
  std::string SystemCAFile;  // libcurl's built-in bundle, put back when no file of ours is set

  TImpl();
  void Prepare(const std::string& url, const TProxySettings& proxy, TTransfer& transfer);
  void SetHeaders(const std::string& userAgent, const std::vector<THTTPHeader>& extra,
                  const THTTPValidators* known);
  // stall: zero for no limit.
  CURLcode Run(const std::function<void()>& idle, const std::atomic<bool>& cancelled,
               std::chrono::milliseconds stall, TTransfer& transfer);
};

TCurlHTTPClient::TImpl::TImpl() {
  InitCurlOnce();
  Easy.reset(curl_easy_init());
  Multi.reset(curl_multi_init());
  if (!Easy || !Multi) throw EHTTPError("libcurl could not create a handle.");
  CURL* easy = Easy.get();
  SetOption(easy, CURLOPT_COOKIEFILE, "");  // in-memory cookie engine, nothing read from disk
  // Redirections are followed by Transfer, hop by hop, so each target is checked first.
  SetOption(easy, CURLOPT_FOLLOWLOCATION, 0L);
  SetOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Every content coding this libcurl can decode, and decoded before the body is written.
  SetOption(easy, CURLOPT_ACCEPT_ENCODING, "");
  SetOption(easy, CURLOPT_NOSIGNAL, 1L);
  SetOption(easy, CURLOPT_ERRORBUFFER, ErrorText);
  SetOption(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  // An explicit proxy takes every request, whatever no_proxy in the environment says.
  SetOption(easy, CURLOPT_NOPROXY, "");
  SetOption(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  SetOption(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
  SetOption(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
  SetOption(easy, CURLOPT_NOPROGRESS, 0L);
  if (char* bundle = nullptr;
      curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle)
    SystemCAFile = bundle;
}

void TCurlHTTPClient::TImpl::Prepare(const std::string& url, const TProxySettings& proxy,
                                     TTransfer& transfer) {
  CURL* easy = Easy.get();
  ErrorText[0] = '\0';
  SetOption(easy, CURLOPT_URL, url.c_str());
  SetOption(easy, CURLOPT_HTTPGET, 1L);
  SetOption(easy, CURLOPT_WRITEDATA, &transfer);
  SetOption(easy, CURLOPT_HEADERDATA, &transfer);
  SetOption(easy, CURLOPT_XFERINFODATA, &transfer);
  SetOption(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.MaxBodySize));

  if (proxy.Server.empty()) {
    // The empty text also keeps libcurl from taking http_proxy and friends from the
    // environment.
    SetOption(easy, CURLOPT_PROXY, "");
    SetOption(easy, CURLOPT_PROXYUSERNAME, static_cast<const char*>(nullptr));
    SetOption(easy, CURLOPT_PROXYPASSWORD, static_cast<const char*>(nullptr));
    return;
  }
  // libcurl would quietly put its default port in place of 0.
  if (proxy.Port < 1 || proxy.Port > 65535)
    throw EHTTPError("The proxy port " + std::to_string(proxy.Port) + " is not valid.");
  SetOption(easy, CURLOPT_PROXY, proxy.Server.c_str());
  SetOption(easy, CURLOPT_PROXYPORT, static_cast<long>(proxy.Port));
  SetOption(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  const bool credentials = !proxy.Username.empty() || !proxy.Password.empty();
  SetOption(easy, CURLOPT_PROXYUSERNAME, credentials ? proxy.Username.c_str() : nullptr);
  SetOption(easy, CURLOPT_PROXYPASSWORD, credentials ? proxy.Password.c_str() : nullptr);
}

// The default Accept unless an extra header replaces it, the extra headers, and the
// validators of a conditional request. A User-Agent among the extra headers wins over
// userAgent, as libcurl lets a custom header replace its own.
void TCurlHTTPClient::TImpl::SetHeaders(const std::string& userAgent,
                                        const std::vector<THTTPHeader>& extra,
                                        const THTTPValidators* known) {
  THeaders headers(nullptr, &curl_slist_free_all);
  const auto add = [&headers](const std::string& line) {
    curl_slist* list = curl_slist_append(headers.get(), line.c_str());
    if (!list) throw EHTTPError("libcurl could not add a request header.");
    if (!headers) headers.reset(list);
  };
  // A value holding a line break would add a header of its own making.
  const auto checked = [](const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos)
      throw EHTTPError("A validator holds a line break.");
    return value;
  };
  bool acceptGiven = false;
  for (const THTTPHeader& header : extra) acceptGiven |= EqualsIgnoreCase(header.Name, "Accept");
  if (!acceptGiven) add(kAcceptHeader);
  for (const THTTPHeader& header : extra)
    // "Name;" is libcurl's way of sending a header with no value.
    add(header.Value.empty() ? header.Name + ";" : header.Name + ": " + header.Value);
  if (known && !known->ETag.empty()) add("If-None-Match: " + checked(known->ETag));
  if (known && !known->LastModified.empty())
    add("If-Modified-Since: " + checked(known->LastModified));
  SetOption(Easy.get(), CURLOPT_USERAGENT, userAgent.empty() ? nullptr : userAgent.c_str());
  SetOption(Easy.get(), CURLOPT_HTTPHEADER, headers.get());
  Headers = std::move(headers);
}

// Drives the transfer to its end. Throws on cancellation, on a multi-interface failure and
// with whatever the idle callback throws; the easy handle is detached in every case. A
// transfer with nothing arriving for stall ends with CURLE_OPERATION_TIMEDOUT and
// transfer.Stalled set.
CURLcode TCurlHTTPClient::TImpl::Run(const std::function<void()>& idle,
                                     const std::atomic<bool>& cancelled,
                                     std::chrono::milliseconds stall, TTransfer& transfer) {
  CheckMulti(curl_multi_add_handle(Multi.get(), Easy.get()));
  struct TDetach {
    TImpl& impl;
    ~TDetach() { curl_multi_remove_handle(impl.Multi.get(), impl.Easy.get()); }
  } detach{*this};

  auto lastIdle = TClock::now();
  transfer.LastActivity = lastIdle;
  for (;;) {
    int running = 0;
    CheckMulti(curl_multi_perform(Multi.get(), &running));
    if (running == 0) break;
    const auto untilIdle = kIdleInterval - (TClock::now() - lastIdle);
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(untilIdle).count();
    CheckMulti(curl_multi_poll(Multi.get(), nullptr, 0, waitMs > 0 ? int(waitMs) : 0, nullptr));
    const auto now = TClock::now();
    if (now - lastIdle >= kIdleInterval) {
      if (idle) idle();
      lastIdle = TClock::now();
    }
    if (cancelled) throw EHTTPAborted(kAborted);
    // Connecting has a time-out of its own: the stall clock starts once the request can go.
    curl_off_t pretransfer = 0;
    curl_easy_getinfo(Easy.get(), CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    if (pretransfer == 0) {
      transfer.LastActivity = now;
    } else if (stall.count() > 0 && now - transfer.LastActivity >= stall) {
      transfer.Stalled = true;
      return CURLE_OPERATION_TIMEDOUT;
    }
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi.get(), &queued))
    if (message->msg == CURLMSG_DONE && message->easy_handle == Easy.get())
      return message->data.result;
  throw EHTTPError("The transfer ended without a result.");
}

// ---------------------------------------------------------------------------------------------
// The client

TCurlHTTPClient::TCurlHTTPClient() : FImpl(std::make_unique<TImpl>()) {}

TCurlHTTPClient::~TCurlHTTPClient() = default;

void TCurlHTTPClient::SetConnectTimeout(std::chrono::milliseconds timeout) {
  if (timeout.count() <= 0) throw EArgumentError("The connect time-out must be positive.");
  FConnectTimeout = timeout;
}

void TCurlHTTPClient::SetStallTimeout(std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) throw EArgumentError("The stall time-out must not be negative.");
  FStallTimeout = timeout;
}

void TCurlHTTPClient::SetUserAgent(std::string userAgent) {
  if (userAgent.find_first_of("\r\n") != std::string::npos) throw EArgumentError(kLineBreak);
  FUserAgent = std::move(userAgent);
}

void TCurlHTTPClient::SetExtraHeaders(std::vector<THTTPHeader> headers) {
  for (const THTTPHeader& header : headers) {
    if (header.Name.find_first_of("\r\n") != std::string::npos ||
        header.Value.find_first_of("\r\n") != std::string::npos)
      throw EArgumentError(kLineBreak);
    if (header.Name.empty() || header.Name.find_first_of(": \t;") != std::string::npos)
      throw EArgumentError("A request header name is not valid: " + header.Name);
  }
  FExtraHeaders = std::move(headers);
}

void TCurlHTTPClient::Get(const std::string& url, std::ostream& body) {
  Transfer(url, nullptr, body);
}

THTTPResponse TCurlHTTPClient::GetIfChanged(const std::string& url, const THTTPValidators& known,
                                            std::ostream& body) {
  return Transfer(url, &known, body);
}

THTTPResponse TCurlHTTPClient::Transfer(const std::string& url, const THTTPValidators* known,
                                        std::ostream& body) {
  if (FBusy) throw EHTTPError(kBusy);
  FBusy = true;
  struct TIdleAgain {
    bool& busy;
    ~TIdleAgain() { busy = false; }
  } idleAgain{FBusy};
  FCancelled = false;

  // Copies, so the idle callback can change the settings or itself for the next request.
  const TProxySettings proxy = FProxy;
  const std::function<void()> idle = FIdle;
  const std::chrono::milliseconds connectTimeout = FConnectTimeout;
  const std::chrono::milliseconds stallTimeout = FStallTimeout;
  const bool conditional = known && !known->Empty();
  CURL* easy = FImpl->Easy.get();
  SetOption(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
  // libcurl copies the text.
  const std::string& caFile = FCAFile.empty() ? FImpl->SystemCAFile : FCAFile;
  SetOption(easy, CURLOPT_CAINFO, caFile.empty() ? nullptr : caFile.c_str());
  FImpl->SetHeaders(FUserAgent, FExtraHeaders, conditional ? known : nullptr);

  THTTPResponse response;
  std::string current = url;
  bool permanentSoFar = true;
  for (int redirections = 0;; ++redirections) {
    TTransfer transfer;
    transfer.Easy = easy;
    transfer.Body = &body;
    transfer.MaxBodySize = FMaxBodySize;
    FImpl->Prepare(current, proxy, transfer);
    const CURLcode result = FImpl->Run(idle, FCancelled, stallTimeout, transfer);
    const long status = ResponseCode(easy);

    if (transfer.Stalled)
      throw EHTTPTimeoutError("Timed out after " + DurationText(stallTimeout) +
                              " without data from " + ShownAddress(current));
    if (IsRedirection(status) && (result == CURLE_OK || transfer.StatusRejected)) {
      const char* location = nullptr;
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      if (location) {
        const std::string target = location;
        if (!HasHttpScheme(target))
          throw EHTTPRedirectError("Refused a redirection to a scheme other than http and https: " +
                                       ShownAddress(target),
                                   target);
        if (HasScheme(current, "https") && HasScheme(target, "http"))
          throw EHTTPRedirectError(
              "Refused a redirection from https to http: " + ShownAddress(target), target);
        if (redirections == kMaxRedirections)
          throw EHTTPRedirectError("More than " + std::to_string(kMaxRedirections) +
                                       " redirections, the last to " + ShownAddress(target),
                                   target);
        permanentSoFar = permanentSoFar && IsPermanent(status);
        if (permanentSoFar) response.MovedTo = target;
        current = target;
        continue;
      }
    }

    response.Status = static_cast<int>(status);
    response.URL = current;
    response.Validators = transfer.Validators;
    response.ContentLocation = transfer.ContentLocation;
    if (const char* type = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      response.ContentType = type;
    if (conditional && status == kNotModified && !transfer.StatusRejected && result == CURLE_OK) {
      response.NotModified = true;
      return response;
    }
    if (transfer.TooLarge ||
        (result == CURLE_FILESIZE_EXCEEDED && (IsSuccess(status) || IsRedirection(status))))
      throw BodyTooLarge(transfer.MaxBodySize);
    if (transfer.StatusRejected || (status != 0 && !IsSuccess(status))) {
      const std::string line = transfer.StatusLine.empty()
                                   ? "HTTP status " + std::to_string(status)
                                   : PrintableStatusLine(transfer.StatusLine);
      throw EHTTPStatusError(static_cast<int>(status), line + " (" + ShownAddress(current) + ")",
                             current, transfer.ErrorBody);
    }
    if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
      throw BodyTooLarge(transfer.MaxBodySize);
    if (transfer.StreamFailed) throw EHTTPError("The response body could not be stored.");
    // libcurl refuses a longer header line with its out-of-memory code, which would misname a
    // hostile answer as a fault of this machine.
    if (result == CURLE_OUT_OF_MEMORY && transfer.InHead)
      throw EHTTPTooLargeError("A response header is longer than " +
                               std::to_string(CURL_MAX_HTTP_HEADER) + " bytes (" +
                               ShownAddress(current) + ")");
    if (result != CURLE_OK) ThrowTransportError(result, current, proxy, connectTimeout);
    return response;
  }
}

void TCurlHTTPClient::ThrowTransportError(int code, const std::string& url,
                                          const TProxySettings& proxy,
                                          std::chrono::milliseconds connectTimeout) const {
  const auto result = static_cast<CURLcode>(code);
  const bool viaProxy = !proxy.Server.empty();
  std::string host;
  int port = 0;
  if (viaProxy) {
    host = proxy.Server;
    port = proxy.Port;
  } else if (!HostAndPort(url, host, port)) {
    host = ShownAddress(url);
  }
  const std::string where = (viaProxy ? "proxy " : "") + host + " port " + std::to_string(port);
  if (result == CURLE_OPERATION_TIMEDOUT)
    throw EHTTPTimeoutError("Timed out after " + DurationText(connectTimeout) + " connecting to " +
                            where);
  if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
      result == CURLE_COULDNT_RESOLVE_PROXY) {
    long osError = 0;
    curl_easy_getinfo(FImpl->Easy.get(), CURLINFO_OS_ERRNO, &osError);
    const std::string reason = (result == CURLE_COULDNT_CONNECT && osError != 0)
                                   ? std::strerror(static_cast<int>(osError))
                                   : curl_easy_strerror(result);
    throw EHTTPConnectError(
        WithoutSecret("Cannot connect to " + where + ": " + reason, proxy.Password), host, port);
  }
  // The rest in libcurl's words, with the address they befell.
  const char* text = FImpl->ErrorText[0] != '\0' ? FImpl->ErrorText : curl_easy_strerror(result);
  throw EHTTPError(
      WithoutSecret(std::string(text) + " (" + ShownAddress(url) + ")", proxy.Password));
}

}  // namespace simplerss
