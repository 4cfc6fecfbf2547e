// Addresses: RFC 3986 resolution (its own examples), schemes, the absolute-IRI and http(s)
// tests, and the address as a message shows it.
#include "feed/model/uri.h"

#include <gtest/gtest.h>

#include <string>

namespace simplerss {
namespace {

struct TResolveCase {
  const char* Reference;
  const char* Resolved;
};

// RFC 3986 section 5.4, against its base "http://a/b/c/d;p?q".
TEST(URI, ResolvesTheExamplesOfRFC3986) {
  constexpr const char* kBase = "http://a/b/c/d;p?q";
  const TResolveCase cases[] = {
      // 5.4.1, normal examples
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // 5.4.2, abnormal examples
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},  // the strict parser
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveURI(kBase, c.Reference), c.Resolved) << '"' << c.Reference << '"';
  }
}

TEST(URI, ResolutionKeepsWhatWasWrittenExceptWhereItReplacesAPart) {
  struct {
    const char* Base;
    const char* Reference;
    const char* Resolved;
  } const cases[] = {
      // Scheme and host keep their case, in the reference and in the base.
      {"http://127.0.0.1:8642/export_feeds.php?x", "HTTPS://Shop.Example/Deal",
       "HTTPS://Shop.Example/Deal"},
      {"HTTP://Shop.Example/a/b", "c", "HTTP://Shop.Example/a/c"},
      // The base's user part, port and query pass on as written; its fragment never does.
      {"https://u:p@Host:8443/a/b?q#f", "c", "https://u:p@Host:8443/a/c"},
      {"https://u:p@Host:8443/a/b?q#f", "", "https://u:p@Host:8443/a/b?q"},
      // An absolute reference loses its dot segments, whatever the base.
      {"http://a/b", "http://x/y/../z/./w", "http://x/z/w"},
      {"", "HTTP://X/y/../Z", "HTTP://X/Z"},
      {"", "urn:isbn:1", "urn:isbn:1"},
      // A base with an authority and no path; one without an authority.
      {"http://a", "g", "http://a/g"},
      {"http://a", "?y", "http://a?y"},
      {"urn:a:b", "c", "urn:c"},
      {"mailto:a@b.example", "#top", "mailto:a@b.example#top"},
      // Percent-encoding and bytes outside ASCII stay as written.
      {"http://b\xC3\xA4r.example/x/", "%7Ey/\xC3\xA9?%41",
       "http://b\xC3\xA4r.example/x/%7Ey/\xC3\xA9?%41"},
      // Nothing to resolve against.
      {"", "/offer/7", "/offer/7"},
      {"not an address", "/offer/7", "/offer/7"},
      {"feeds/a.xml", "b.xml", "b.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveURI(c.Base, c.Reference), c.Resolved)
        << '"' << c.Base << "\" + \"" << c.Reference << '"';
  }
}

TEST(URI, LongDotChainsResolveInOnePass) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "s/";
  std::string up;
  for (int i = 0; i < 100001; ++i) up += "../";
  EXPECT_EQ(ResolveURI("http://a/b/c", deep + up + "g"), "http://a/g");
  EXPECT_EQ(ResolveURI("http://a/b/c", "/" + deep + "."), "http://a/" + deep);
}

TEST(URI, SchemeIsTheWrittenTextBeforeTheFirstColonWhenItCanBeOne) {
  struct {
    const char* Reference;
    const char* Scheme;
  } const cases[] = {
      {"http://h/", "http"},
      {"HTTPS://Shop.Example/Deal", "HTTPS"},
      {"x-y.z+w:1", "x-y.z+w"},
      {"urn:isbn:1", "urn"},
      {"mailto:a@b.example", "mailto"},
      {"g:h", "g"},
      {"/a:b", ""},
      {"./a:b", ""},
      {"a b:c", ""},
      {"g?x:y", ""},
      {"g#x:y", ""},
      {":x", ""},
      {"1http://a", ""},
      {"http", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SchemeOf(c.Reference), c.Scheme) << c.Reference;
}

TEST(URI, HttpTestsIgnoreTheCaseOfTheSchemeAndWantAHost) {
  struct {
    const char* Text;
    bool HttpScheme;  // HasHttpScheme
    bool HttpURL;     // IsHttpURL
  } const cases[] = {
      {"http://h/offer/2", true, true},
      {"https://shop.example/", true, true},
      {"HTTPS://Shop.Example/Deal", true, true},
      {"HtTp://h", true, true},
      {"http://127.0.0.1:8642/offer/7", true, true},
      {"http://[::1]:8080/feed", true, true},
      {"https://u:p@h/x?q#f", true, true},
      {"http://b\xC3\xA4r.example/", true, true},
      {"http://", true, false},
      {"http:/x", true, false},
      {"http:x", true, false},
      {"http://u:p@/x", true, false},
      {"http://:80/", true, false},
      {"http://a b/", true, false},
      {"http://h/\"><script>", true, false},
      {"httpx://h/", false, false},
      {"ftp://h/x", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"/offer/7", false, false},
      {"h/offer http://", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasHttpScheme(c.Text), c.HttpScheme) << c.Text;
    EXPECT_EQ(IsHttpURL(c.Text), c.HttpURL) << c.Text;
  }
  EXPECT_TRUE(HasScheme("HTTPS://h/", "https"));
  EXPECT_TRUE(HasScheme("https://h/", "HTTPS"));
  EXPECT_FALSE(HasScheme("https://h/", "http"));
  EXPECT_FALSE(HasScheme("/relative", ""));
}

TEST(URI, AbsoluteIRIsAreToldFromOtherTexts) {
  for (const char* iri :
       {"http://example.org/a?b#c", "tag:example.org,2004:1", "urn:isbn:1", "mailto:a@example.org",
        "x-y.z+w:1", "http://b\xC3\xA4r.example/", "HTTPS://Shop.Example/Deal"})
    EXPECT_TRUE(IsAbsoluteIRI(iri)) << iri;
  for (const char* other : {"", "12345", "/relative", ":no-scheme", "1http://a",
                            "http:", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "http://a b",
                            "http://a<b", "http://a\tb", "http://a\x7F", "a/b:c"})
    EXPECT_FALSE(IsAbsoluteIRI(other)) << other;
}

TEST(URI, ShownAddressLeavesOutTheUserNameAndPassword) {
  struct {
    const char* Address;
    const char* Shown;
  } const cases[] = {
      {"https://user:secret@host/feed", "https://host/feed"},
      {"https://user@host/feed", "https://host/feed"},
      {"HTTPS://User:Pw@Shop.Example:8443/Deal", "HTTPS://Shop.Example:8443/Deal"},
      {"http://a@b@host/", "http://host/"},
      {"http://u:p@h", "http://h"},
      {"http://u:p@h?to=a@b", "http://h?to=a@b"},
      {"http://u:p@h#a@b", "http://h#a@b"},
      {"//u:p@h/x", "//h/x"},
      // A malformed scheme hides its password too.
      {"1http://u:p@h/", "1http://h/"},
      // "@" outside an authority is no user part.
      {"http://host/path@x", "http://host/path@x"},
      {"http://host?u:p@x", "http://host?u:p@x"},
      {"mailto:user@example.org", "mailto:user@example.org"},
      {"a/b://u:p@h", "a/b://u:p@h"},
      {"http://host/feed", "http://host/feed"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownAddress(c.Address), c.Shown) << c.Address;
}

}  // namespace
}  // namespace simplerss
