// The one fetch of a watch's offers from the price-comparison service, and the message for each
// way it fails. The deal list, the background checks and `kestrel-feed deals` all fetch through
// FetchDeals, so they send the same request, resolve links against the same address and say
// the same thing when it fails.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/deal_list.h"
#include "feed/http/curl_http_client.h"
#include "feed/http/http_client.h"

namespace kestrel {

// What one fetch found.
struct TDealFetch {
  // The answer was 304 to the validators given: Rows is empty, the offers are as before.
  bool NotModified = false;
  simplerss::THTTPValidators Validators;  // of this answer
  // Where a permanent redirection (301/308) of the service pointed, "" when none.
  std::string MovedTo;
  // In feed order, links resolved against the address that answered (after redirections).
  std::vector<TDealRow> Rows;
  // The feed's ttl; 0 when it states none.
  std::chrono::minutes Ttl{0};
};

// A fetch of a watch's offers failed; what() is the message shown. <service> is the feed host
// as configured without a trailing "/", <proxy> "<host> port <port>" of the client's proxy:
//   no connection (refused, unknown host, broken off, timed out), to the service or the proxy:
//     kConnectionError, a blank line, and the client's own text, which names the address:
//     "Cannot connect to 127.0.0.1 port 9: Connection refused"
//     "Cannot connect to proxy 127.0.0.1 port 3128: Connection refused"
//   the proxy asked for credentials (407):
//     "The proxy <proxy> refused the request: 407 Proxy Authentication Required. Check the
//     user name and password in the proxy settings."
//   a redirection the client does not follow (too many, to another scheme, https to http):
//     "The price-comparison service at <service> sent a redirection that was not followed
//     (<the client's text>)."
//   any other status outside 2xx:
//     "The price-comparison service at <service> answered: 500 Internal Server Error", with
//     " (<reason>)" after it when the body is a short reason in plain words (one line of valid
//     UTF-8, at most 200 characters, no markup) that does not repeat the status's own words
//   an HTML page: "The price-comparison service at <service> sent a web page, not a feed."
//   any other answer that is no feed:
//     "The price-comparison service at <service> sent something other than a feed (<reason>)."
//     the reason being the first line of the reader's message, without control characters,
//     at most 80 characters (" (…)" is left out when nothing printable remains)
class EDealLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fetches the watch's feed (DealRequestUrl) from feedHost with client, conditionally when
// known holds validators, and reads its offers. Throws EDealLoadError as above; a request
// cancelled through the client throws simplerss::EHTTPAborted as the client did.
TDealFetch FetchDeals(simplerss::TCurlHTTPClient& client, std::string_view feedHost,
                      std::string_view watch, const simplerss::THTTPValidators& known = {});

// A request past its deadline: "The price-comparison service at <service> did not answer
// within <N> seconds." ("1 second"; without " at <service>" for an empty feedHost).
std::string NoAnswerError(std::string_view feedHost, std::chrono::seconds within);

// The message for a service or proxy that cannot be reached; the failure's own text follows it.
inline constexpr const char* kConnectionError =
    "Error connecting to the Internet. Please check your Internet connection.";

}  // namespace kestrel
