// The names home: which namespace names are alike, which vocabulary a URI names, and the
// names readers give elements by namespace and local name.
#include "feed/xml/namespaces.h"

#include <gtest/gtest.h>

namespace simplerss {
namespace {

// At most one slash is forgiven: 1.1// without its last slash is 1.1/, which still differs from
// 1.1. A trailing blank and a different scheme count as differences too.
TEST(SameNamespace, IgnoresLetterCaseAndOneFinalSlashOnly) {
  struct {
    const char* A;
    const char* B;
    bool Same;
  } const cases[] = {
      {"http://search.yahoo.com/mrss/", "http://search.yahoo.com/mrss", true},
      {"HTTP://Search.Yahoo.com/MRSS/", "http://search.yahoo.com/mrss/", true},
      {"http://purl.org/dc/elements/1.1", "http://purl.org/dc/elements/1.1/", true},
      {"", "", true},
      {"http://purl.org/dc/elements/1.1//", "http://purl.org/dc/elements/1.1", false},
      {"http://purl.org/dc/elements/1.1/ ", "http://purl.org/dc/elements/1.1/", false},
      {"https://www.w3.org/2005/Atom", "http://www.w3.org/2005/Atom", false},
      // Letters beyond ASCII compare as written, whatever the locale.
      {"urn:\xC3\x84", "urn:\xC3\xA4", false},
  };
  // Both orders are checked, since the comparison must not depend on which side carries the extra
  // slash or the capitals.
  for (const auto& c : cases) {
    EXPECT_EQ(SameNamespace(c.A, c.B), c.Same) << c.A << " ~ " << c.B;
    EXPECT_EQ(SameNamespace(c.B, c.A), c.Same) << c.B << " ~ " << c.A;
  }
}

// An empty prefix doesn't mean an unknown namespace: the RSS vocabularies have one as well as
// vcNone. That is why each row states the vocabulary and the prefix separately.
TEST(VocabularyOf, KnowsEveryNamespaceWithItsPublishedVariants) {
  struct {
    const char* URI;
    TVocabulary Vocabulary;
    const char* Prefix;
  } const cases[] = {
      {"http://www.itunes.com/dtds/podcast-1.0.dtd", TVocabulary::vcITunes, "itunes"},
      {"https://www.itunes.com/dtds/podcast-1.0.dtd", TVocabulary::vcITunes, "itunes"},
      {"https://podcastindex.org/namespace/1.0", TVocabulary::vcPodcast, "podcast"},
      {"https://podcastindex.org/namespace/1.0/", TVocabulary::vcPodcast, "podcast"},
      {"https://github.com/Podcastindex-org/podcast-namespace/blob/main/docs/1.0.md",
       TVocabulary::vcPodcast, "podcast"},
      {"http://my.netscape.com/rdf/simple/0.9/", TVocabulary::vcRSS090, ""},
      {"http://purl.org/rss/1.0/", TVocabulary::vcRSS1, ""},
      {"http://backend.userland.com/rss2", TVocabulary::vcRSS2, ""},
      {"http://blogs.law.harvard.edu/tech/rss", TVocabulary::vcRSS2, ""},
      {"http://www.w3.org/1999/xhtml", TVocabulary::vcXHTML, "xhtml"},
      {"http://purl.org/dc/elements/1.1/", TVocabulary::vcDublinCore, "dc"},
      {"http://purl.org/dc/terms/", TVocabulary::vcDublinCoreTerms, "dcterms"},
      {"http://purl.org/rss/1.0/modules/content/", TVocabulary::vcContent, "content"},
      {"http://search.yahoo.com/mrss", TVocabulary::vcMediaRSS, "media"},
      {"http://purl.org/atom/ns#", TVocabulary::vcAtom03, "atom"},
      {"http://www.w3.org/2005/Atom", TVocabulary::vcAtom, "atom"},
      {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", TVocabulary::vcRDF, "rdf"},
      {"http://www.w3.org/XML/1998/namespace", TVocabulary::vcXML, "xml"},
      {"http://wellformedweb.org/CommentAPI/", TVocabulary::vcWellFormedWeb, "wfw"},
      {"http://www.georss.org/georss", TVocabulary::vcGeoRSS, "georss"},
      {"", TVocabulary::vcNone, ""},
      {"urn:example:x", TVocabulary::vcNone, ""},
      // A namespace of a later version is another namespace.
      {"https://podcastindex.org/namespace/2.0", TVocabulary::vcNone, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VocabularyOf(c.URI), c.Vocabulary) << c.URI;
    // The prefix is looked up from the vocabulary, not from the URI, so variants of one namespace,
    // such as the http and https forms for iTunes, share a prefix.
    EXPECT_EQ(ReaderPrefix(VocabularyOf(c.URI)), c.Prefix) << c.URI;
  }
}

// The order of each list is part of its contract: the front entry is the name writers declare, and
// the others are variants that are only recognized. The closing loop runs from 0 to vcXHTML, so a
// vocabulary placed after that value is visited only if the bound moves with it.
TEST(NamespaceURIs, StartWithTheNameWritersDeclare) {
  // ASSERT rather than EXPECT, so a wrong size ends the test before front() is called on this
  // list; calling it on an empty one would be undefined.
  ASSERT_EQ(NamespaceURIs(TVocabulary::vcITunes).size(), 2u);
  EXPECT_EQ(NamespaceURIs(TVocabulary::vcITunes).front(), ITunesNamespace);
  EXPECT_EQ(NamespaceURIs(TVocabulary::vcPodcast).front(), PodcastNamespace);
  EXPECT_EQ(NamespaceURIs(TVocabulary::vcRSS1).front(), RSS1Namespace);
  // With no URIs listed for vcNone, the inner loop below has nothing to check at that value.
  EXPECT_TRUE(NamespaceURIs(TVocabulary::vcNone).empty());
  // Every URI of every vocabulary names that vocabulary again.
  for (int v = 0; v <= static_cast<int>(TVocabulary::vcXHTML); ++v)
    for (const std::string_view uri : NamespaceURIs(static_cast<TVocabulary>(v)))
      EXPECT_EQ(VocabularyOf(uri), static_cast<TVocabulary>(v)) << uri;
}

TEST(NameIn, NamesByNamespaceAndLocalName) {
  // The URI lacks its final slash here and still yields the Dublin Core name, as the lookup by
  // vocabulary allows.
  EXPECT_EQ(NameIn("http://purl.org/dc/elements/1.1", "creator"),
            (TVocabularyName{TVocabulary::vcDublinCore, "creator"}));
  // An unknown namespace keeps the local name and pairs it with vcNone, so it can't equal the
  // Dublin Core creator above.
  EXPECT_EQ(NameIn("urn:x", "creator"), (TVocabularyName{TVocabulary::vcNone, "creator"}));
  // The same local name in two vocabularies makes two different names, so code matching a dc
  // element doesn't pick up its dcterms counterpart.
  EXPECT_NE(NameIn(DublinCoreNamespace, "creator"), NameIn(DublinCoreTermsNamespace, "creator"));
}

}  // namespace
}  // namespace simplerss
