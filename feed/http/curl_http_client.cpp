// TCurlHTTPClient: one libcurl easy handle and one multi handle per client, driven by hand so
// that the caller's idle callback runs while a transfer waits for the network.
#include "feed/http/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string_view>

namespace simplerss {

namespace {

using TClock = std::chrono::steady_clock;

// Well below the promised 250 ms, so a slow callback or a busy machine still keeps the promise.
constexpr auto kIdleInterval = std::chrono::milliseconds(100);
constexpr long kConnectTimeoutSeconds = 30;
constexpr const char* kAcceptHeader = "Accept: text/html, */*";
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

const char* const kAborted = "Operation aborted.";
const char* const kBusy = "The client is busy with another request.";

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
  std::string StatusLine;      // of the last response head seen, without the line end
  THTTPValidators Validators;  // of the last response head seen
  bool StatusRejected = false;
  std::string ErrorBody;  // the start of a refusal's body
  bool TooLarge = false;
  bool StreamFailed = false;
};

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

constexpr long kNotModified = 304;

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

long ResponseCode(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// The body goes straight to the caller's stream, but only once the status says success.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  if (!IsSuccess(ResponseCode(transfer.Easy))) {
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
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    transfer.StatusLine = line;
    transfer.Validators = {};
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  const std::string_view name = line.substr(0, colon);
  if (SameName(name, "ETag")) transfer.Validators.ETag = Trimmed(line.substr(colon + 1));
  if (SameName(name, "Last-Modified"))
    transfer.Validators.LastModified = Trimmed(line.substr(colon + 1));
  return bytes;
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
  THeaders Headers{nullptr, &curl_slist_free_all};
  THeaders ConditionalHeaders{nullptr, &curl_slist_free_all};  // of the request in flight
  char ErrorText[CURL_ERROR_SIZE] = {};

  TImpl();
  void Prepare(const std::string& url, const TProxySettings& proxy, TTransfer& transfer);
  void SetValidators(const THTTPValidators* known);
  CURLcode Run(const std::function<void()>& idle, const std::atomic<bool>& cancelled);
};

TCurlHTTPClient::TImpl::TImpl() {
  InitCurlOnce();
  Easy.reset(curl_easy_init());
  Multi.reset(curl_multi_init());
  Headers.reset(curl_slist_append(nullptr, kAcceptHeader));
  if (!Easy || !Multi || !Headers) throw EHTTPError("libcurl could not create a handle.");
  CURL* easy = Easy.get();
  SetOption(easy, CURLOPT_COOKIEFILE, "");  // in-memory cookie engine, nothing read from disk
  SetOption(easy, CURLOPT_USERAGENT, kUserAgent);
  SetOption(easy, CURLOPT_HTTPHEADER, Headers.get());
  SetOption(easy, CURLOPT_FOLLOWLOCATION, 0L);
  SetOption(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  SetOption(easy, CURLOPT_NOSIGNAL, 1L);
  SetOption(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  SetOption(easy, CURLOPT_ERRORBUFFER, ErrorText);
  SetOption(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  // An explicit proxy takes every request, whatever no_proxy in the environment says.
  SetOption(easy, CURLOPT_NOPROXY, "");
  SetOption(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  SetOption(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
}

void TCurlHTTPClient::TImpl::Prepare(const std::string& url, const TProxySettings& proxy,
                                     TTransfer& transfer) {
  CURL* easy = Easy.get();
  ErrorText[0] = '\0';
  SetOption(easy, CURLOPT_URL, url.c_str());
  SetOption(easy, CURLOPT_HTTPGET, 1L);
  SetOption(easy, CURLOPT_WRITEDATA, &transfer);
  SetOption(easy, CURLOPT_HEADERDATA, &transfer);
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

// The fixed request headers, plus the validators of a conditional request.
void TCurlHTTPClient::TImpl::SetValidators(const THTTPValidators* known) {
  if (!known || (known->ETag.empty() && known->LastModified.empty())) {
    SetOption(Easy.get(), CURLOPT_HTTPHEADER, Headers.get());
    return;
  }
  THeaders headers(curl_slist_append(nullptr, kAcceptHeader), &curl_slist_free_all);
  const auto add = [&headers](const std::string& line) {
    if (!headers || !curl_slist_append(headers.get(), line.c_str()))
      throw EHTTPError("libcurl could not add a request header.");
  };
  // A value holding a line break would add a header of its own making.
  const auto checked = [](const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos)
      throw EHTTPError("A validator holds a line break.");
    return value;
  };
  if (!known->ETag.empty()) add("If-None-Match: " + checked(known->ETag));
  if (!known->LastModified.empty()) add("If-Modified-Since: " + checked(known->LastModified));
  SetOption(Easy.get(), CURLOPT_HTTPHEADER, headers.get());
  ConditionalHeaders = std::move(headers);
}

// Drives the transfer to its end. Throws on cancellation, on a multi-interface failure and
// with whatever the idle callback throws; the easy handle is detached in every case.
CURLcode TCurlHTTPClient::TImpl::Run(const std::function<void()>& idle,
                                     const std::atomic<bool>& cancelled) {
  CheckMulti(curl_multi_add_handle(Multi.get(), Easy.get()));
  struct TDetach {
    TImpl& impl;
    ~TDetach() { curl_multi_remove_handle(impl.Multi.get(), impl.Easy.get()); }
  } detach{*this};

  auto lastIdle = TClock::now();
  for (;;) {
    int running = 0;
    CheckMulti(curl_multi_perform(Multi.get(), &running));
    if (running == 0) break;
    const auto untilIdle = kIdleInterval - (TClock::now() - lastIdle);
    const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(untilIdle).count();
    CheckMulti(curl_multi_poll(Multi.get(), nullptr, 0, waitMs > 0 ? int(waitMs) : 0, nullptr));
    if (TClock::now() - lastIdle >= kIdleInterval) {
      if (idle) idle();
      lastIdle = TClock::now();
    }
    if (cancelled) throw EHTTPAborted(kAborted);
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

void TCurlHTTPClient::Get(const std::string& url, std::ostream& body) {
  Transfer(url, nullptr, body);
}

THTTPConditionalResult TCurlHTTPClient::GetIfChanged(const std::string& url,
                                                     const THTTPValidators& known,
                                                     std::ostream& body) {
  return Transfer(url, &known, body);
}

THTTPConditionalResult TCurlHTTPClient::Transfer(const std::string& url,
                                                 const THTTPValidators* known, std::ostream& body) {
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
  TTransfer transfer;
  transfer.Easy = FImpl->Easy.get();
  transfer.Body = &body;
  transfer.MaxBodySize = FMaxBodySize;

  FImpl->Prepare(url, proxy, transfer);
  FImpl->SetValidators(known);
  const CURLcode result = FImpl->Run(idle, FCancelled);

  const long status = ResponseCode(transfer.Easy);
  if (known && status == kNotModified && !transfer.StatusRejected && result == CURLE_OK)
    return {true, transfer.Validators};
  if (transfer.StatusRejected || (status != 0 && !IsSuccess(status)))
    throw EHTTPStatusError(static_cast<int>(status),
                           transfer.StatusLine.empty() ? "HTTP status " + std::to_string(status)
                                                       : transfer.StatusLine,
                           transfer.ErrorBody);
  if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED)
    throw EHTTPError("The response body is larger than " + std::to_string(transfer.MaxBodySize) +
                     " bytes.");
  if (transfer.StreamFailed) throw EHTTPError("The response body could not be stored.");
  if (result != CURLE_OK) {
    const char* text = FImpl->ErrorText[0] != '\0' ? FImpl->ErrorText : curl_easy_strerror(result);
    throw EHTTPError(WithoutSecret(text, proxy.Password));
  }
  return {false, transfer.Validators};
}

}  // namespace simplerss
