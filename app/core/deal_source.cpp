// The one fetch of a watch's offers and its failure messages.
#include "app/core/deal_source.h"

#include <algorithm>

#include "feed/feed_component.h"
#include "feed/model/text.h"
#include "feed/model/uri.h"

namespace kestrel {

namespace {

constexpr std::size_t kLongestReason = 200;
constexpr std::size_t kLongestParserReason = 80;

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The reason a refusal's body gives, when it is one short line of plain words that says more
// than the status line already does; "" otherwise (an HTML page, a feed, binary data, a long
// text, the reason phrase again).
std::string RefusalReason(std::string_view body, std::string_view status) {
  const std::string_view text = simplerss::TrimControl(body);
  if (text.empty() || !simplerss::IsValidUtf8(text) ||
      simplerss::Utf8Length(text) > kLongestReason || HasControl(text) ||
      text.find('<') != std::string_view::npos) {
    return {};
  }
  if (status.ends_with(text)) return {};  // "500 Internal Server Error" with that body
  return std::string(text);
}

// The first line of a reader's message, printable, cut short.
std::string ParserReason(std::string_view message) {
  std::string_view line = message.substr(0, message.find('\n'));
  std::string printable;
  for (const char c : line)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) printable += c;
  if (!simplerss::IsValidUtf8(printable)) return {};
  const std::string_view trimmed = simplerss::TrimControl(printable);
  if (simplerss::Utf8Length(trimmed) <= kLongestParserReason) return std::string(trimmed);
  return simplerss::Utf8Substr(trimmed, 0, kLongestParserReason - 1) + "\u2026";
}

// The status line without its HTTP version and without the address the client appends.
std::string StatusText(const simplerss::EHTTPStatusError& error) {
  std::string status = error.what();
  if (const std::string where = " (" + error.URL() + ")"; status.ends_with(where))
    status.resize(status.size() - where.size());
  if (status.starts_with("HTTP/")) status.erase(0, std::min(status.find(' ') + 1, status.size()));
  return status;
}

// The reader names the root element of a document it does not know; "html" is a web page.
bool IsWebPage(std::string_view message) { return message.ends_with("format: html"); }

// "The price-comparison service at <feed host>", the subject of the messages.
std::string ServiceAt(std::string_view feedHost) {
  while (!feedHost.empty() && feedHost.back() == '/') feedHost.remove_suffix(1);
  std::string service = "The price-comparison service";
  if (!feedHost.empty()) service += " at " + simplerss::ShownAddress(feedHost);
  return service;
}

}  // namespace

std::string NoAnswerError(std::string_view feedHost, std::chrono::seconds within) {
  return ServiceAt(feedHost) + " did not answer within " + std::to_string(within.count()) +
         (within.count() == 1 ? " second." : " seconds.");
}

TDealFetch FetchDeals(simplerss::TCurlHTTPClient& client, std::string_view feedHost,
                      std::string_view watch, const simplerss::THTTPValidators& known) {
  const std::string service = ServiceAt(feedHost);
  const std::string url = DealRequestUrl(feedHost, watch);
  simplerss::TSimpleRSS rss;
  rss.SetIndyHTTP(&client);
  simplerss::THTTPResponse response;
  try {
    response = rss.LoadFromHTTP(url, known);
  } catch (const simplerss::EHTTPAborted&) {
    throw;
  } catch (const simplerss::EHTTPStatusError& error) {
    const std::string status = StatusText(error);
    if (error.Status() == 407) {
      const simplerss::TProxySettings& proxy = client.Proxy();
      throw EDealLoadError("The proxy " + proxy.Server + " port " + std::to_string(proxy.Port) +
                           " refused the request: " + status +
                           ". Check the user name and password in the proxy settings.");
    }
    std::string message = service + " answered: " + status;
    if (const std::string reason = RefusalReason(error.Body(), status); !reason.empty())
      message += " (" + reason + ")";
    throw EDealLoadError(message);
  } catch (const simplerss::EHTTPRedirectError& error) {
    // The service answered; where it pointed is not followed.
    throw EDealLoadError(service + " sent a redirection that was not followed (" + error.what() +
                         ").");
  } catch (const simplerss::EHTTPError& error) {
    throw EDealLoadError(std::string(kConnectionError) + "\n\n" + error.what());
  } catch (const std::exception& error) {
    if (IsWebPage(error.what())) throw EDealLoadError(service + " sent a web page, not a feed.");
    const std::string reason = ParserReason(error.what());
    throw EDealLoadError(service + " sent something other than a feed" +
                         (reason.empty() ? "" : " (" + reason + ")") + ".");
  }
  TDealFetch fetch;
  fetch.NotModified = response.NotModified;
  fetch.Validators = response.Validators;
  fetch.MovedTo = response.MovedTo;
  if (!fetch.NotModified) {
    fetch.Rows = DealRows(*rss.Items());
    const auto* channel = rss.Channel()->Optional();
    fetch.Ttl = std::chrono::minutes(channel->IncludeTTL() ? channel->TTL() : 0);
  }
  return fetch;
}

}  // namespace kestrel
