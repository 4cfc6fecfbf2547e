// Offer links: trimmed, resolved against the feed's address, and only web addresses opened.
#include "app/core/offer_link.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Has both a path and a query, so the cases show what each kind of link replaces: "/offer/7" the
// whole path, "offer/7?id=1" the last segment, "?page=2" only the query.
constexpr const char* kFeed = "http://127.0.0.1:8642/export_feeds.php?pid=x&form_keyword=tv";

TEST(OfferLink, TrimmedAndResolvedAgainstTheFeedsAddress) {
  struct {
    const char* Link;
    // Without a usable address here the link is still trimmed but otherwise returned as it is.
    // "../up" against /a/b/feed.xml drops feed.xml, then b, and gives /a/up.
    const char* Base;
    const char* Resolved;
  } const cases[] = {
      {"http://h/offer/2", kFeed, "http://h/offer/2"},
      {"\n      http://h/offer/2\n    ", kFeed, "http://h/offer/2"},
      {" \t/offer/7 ", kFeed, "http://127.0.0.1:8642/offer/7"},
      {"offer/7?id=1", kFeed, "http://127.0.0.1:8642/offer/7?id=1"},
      {"../up", "https://shop.example/a/b/feed.xml", "https://shop.example/a/up"},
      {"//cdn.example/x", kFeed, "http://cdn.example/x"},
      {"?page=2", kFeed, "http://127.0.0.1:8642/export_feeds.php?page=2"},
      {"HTTPS://Shop.Example/Deal", kFeed, "HTTPS://Shop.Example/Deal"},
      // Not resolved as paths: links with a scheme of their own.
      {"file:///etc/passwd", kFeed, "file:///etc/passwd"},
      {"javascript:alert(1)", kFeed, "javascript:alert(1)"},
      // Nothing to resolve against, or nothing to resolve.
      {" /offer/7 ", "", "/offer/7"},
      {"/offer/7", "not an address", "/offer/7"},
      {"   ", kFeed, ""},
      {"", kFeed, ""},
  };
  for (const auto& c : cases) {
    // The quotes make links of nothing but blanks visible in a failure message.
    EXPECT_EQ(ResolveOfferLink(c.Link, c.Base), c.Resolved) << '"' << c.Link << '"';
  }
}

TEST(OfferLink, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
  struct {
    const char* Url;
    bool Web;
  } const cases[] = {
      {"http://h/offer/2", true}, {"https://shop.example/", true},
      {"HTTP://H/x", true},       {"http://127.0.0.1:8642/offer/7", true},
      {"file:///bin/sh", false},  {"javascript:alert(1)", false},
      {"ftp://h/x", false},       {"mailto:a@b.example", false},
      {"/offer/7", false},        {"offer/7", false},
      {"http://", false},         {"", false},
      {"h/offer http://", false}, {"HTTPS://Shop.Example/Deal", true},
      {"http://h/a b", false},    {"http://u:p@/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.Url), c.Web) << c.Url;
}

}  // namespace
}  // namespace kestrel
