// Offer links resolved and checked with libcurl's URL parser.
#include "app/core/offer_link.h"

#include <curl/curl.h>

#include <memory>

#include "feed/model/text.h"

namespace kestrel {

namespace {

struct TUrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using TUrl = std::unique_ptr<CURLU, TUrlFree>;

struct TTextFree {
  void operator()(char* text) const { curl_free(text); }
};

// The part of url, or "" when it has none.
std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return {};
  const std::unique_ptr<char, TTextFree> owned(text);
  return text;
}

// Any scheme is parsed (so "javascript:" or "file:" links are recognised, not resolved as
// paths), and a link is taken as written: no "http://" guessed in front.
constexpr unsigned kParseAnyScheme = CURLU_NON_SUPPORT_SCHEME;

}  // namespace

std::string ResolveOfferLink(std::string_view link, std::string_view base) {
  const std::string trimmed(simplerss::TrimControl(link));
  if (trimmed.empty() || base.empty()) return trimmed;
  const TUrl url(curl_url());
  if (!url) return trimmed;
  // Setting a relative reference on a handle that holds an address resolves it against that.
  if (curl_url_set(url.get(), CURLUPART_URL, std::string(base).c_str(), kParseAnyScheme) !=
          CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, trimmed.c_str(), kParseAnyScheme) != CURLUE_OK) {
    return trimmed;
  }
  std::string resolved = Part(url.get(), CURLUPART_URL);
  return resolved.empty() ? trimmed : resolved;
}

bool IsWebAddress(std::string_view address) {
  const TUrl url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(),
                           kParseAnyScheme) != CURLUE_OK) {
    return false;
  }
  const std::string scheme = Part(url.get(), CURLUPART_SCHEME);  // lower case
  return (scheme == "http" || scheme == "https") && !Part(url.get(), CURLUPART_HOST).empty();
}

}  // namespace kestrel
