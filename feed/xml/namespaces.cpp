// The vocabulary table: every known namespace with its variants and the prefix readers use.
#include "feed/xml/namespaces.h"

#include <array>

#include "feed/model/text.h"

namespace simplerss {

namespace {

// Every vocabulary gets an array, even for a single URI, because a table row holds a span. The
// arrays are constants at namespace scope, so the spans and views handed out from them stay valid
// for the whole program.
constexpr std::string_view kXML[] = {XMLNamespace};
constexpr std::string_view kRDF[] = {RDFNamespace};
constexpr std::string_view kRSS090[] = {RSS090Namespace};
constexpr std::string_view kRSS1[] = {RSS1Namespace};
constexpr std::string_view kDublinCore[] = {DublinCoreNamespace};
constexpr std::string_view kDublinCoreTerms[] = {DublinCoreTermsNamespace};
constexpr std::string_view kContent[] = {ContentNamespace};
constexpr std::string_view kAtom03[] = {Atom03Namespace};
constexpr std::string_view kAtom[] = {AtomNamespace};
constexpr std::string_view kMediaRSS[] = {MediaRSSNamespace};
// Some publishers write the iTunes namespace with https.
constexpr std::string_view kITunes[] = {ITunesNamespace,
                                        "https://www.itunes.com/dtds/podcast-1.0.dtd"};
// The podcast namespace's first address, still declared by older feeds.
constexpr std::string_view kPodcast[] = {
    PodcastNamespace,
    "https://github.com/Podcastindex-org/podcast-namespace/blob/main/docs/1.0.md"};

// RSS 2.0's name as its first publisher wrote it, then as its later home did.
constexpr std::string_view kRSS2[] = {RSS2Namespace, "http://blogs.law.harvard.edu/tech/rss"};
constexpr std::string_view kXHTML[] = {XHTMLNamespace};
constexpr std::string_view kWellFormedWeb[] = {WellFormedWebNamespace};
constexpr std::string_view kGeoRSS[] = {GeoRSSNamespace};

// Prefixes need not be unique across rows: vcAtom03 and vcAtom both carry "atom", so a prefix
// alone does not lead back to one vocabulary.
struct TEntry {
  TVocabulary Vocabulary;
  std::span<const std::string_view> URIs;
  std::string_view Prefix;
};

// In the order of TVocabulary, vcNone first.
constexpr std::array<TEntry, 17> kTable = {{
    {TVocabulary::vcNone, {}, {}},
    {TVocabulary::vcXML, kXML, "xml"},
    {TVocabulary::vcRDF, kRDF, "rdf"},
    {TVocabulary::vcRSS090, kRSS090, {}},
    {TVocabulary::vcRSS1, kRSS1, {}},
    {TVocabulary::vcDublinCore, kDublinCore, "dc"},
    {TVocabulary::vcDublinCoreTerms, kDublinCoreTerms, "dcterms"},
    {TVocabulary::vcContent, kContent, "content"},
    {TVocabulary::vcAtom03, kAtom03, "atom"},
    {TVocabulary::vcAtom, kAtom, "atom"},
    {TVocabulary::vcMediaRSS, kMediaRSS, "media"},
    {TVocabulary::vcITunes, kITunes, "itunes"},
    {TVocabulary::vcPodcast, kPodcast, "podcast"},
    {TVocabulary::vcRSS2, kRSS2, {}},
    {TVocabulary::vcXHTML, kXHTML, "xhtml"},
    {TVocabulary::vcWellFormedWeb, kWellFormedWeb, "wfw"},
    {TVocabulary::vcGeoRSS, kGeoRSS, "georss"},
}};

// The enum value is used directly as the row index (vcDublinCore is 5 and reads kTable[5]), so a
// new enumerator needs its row at the same position. A value past the table falls back to the
// vcNone row, with no URIs and no prefix.
const TEntry& EntryOf(TVocabulary vocabulary) {
  const auto index = static_cast<std::size_t>(vocabulary);
  return index < kTable.size() ? kTable[index] : kTable[0];
}

}  // namespace

bool SameNamespace(std::string_view a, std::string_view b) {
  // Only one slash goes from each side, so "x//" and "x/" still differ, while a lone "/" equals
  // the empty name.
  if (a.ends_with('/')) a.remove_suffix(1);
  if (b.ends_with('/')) b.remove_suffix(1);
  return EqualsIgnoreCase(a, b);
}

TVocabulary VocabularyOf(std::string_view uri) {
  if (uri.empty()) return TVocabulary::vcNone;
  // The vcNone row has no URIs and so never matches. A URI that no row knows is compared with all
  // 19 listed.
  for (const TEntry& entry : kTable)
    for (const std::string_view known : entry.URIs)
      if (SameNamespace(uri, known)) return entry.Vocabulary;
  return TVocabulary::vcNone;
}

std::span<const std::string_view> NamespaceURIs(TVocabulary vocabulary) {
  return EntryOf(vocabulary).URIs;
}

std::string_view ReaderPrefix(TVocabulary vocabulary) { return EntryOf(vocabulary).Prefix; }

// Unknown namespaces all become vcNone, so the same local name from two different ones compares
// equal. Only local is kept as a view, so its text must outlive the result.
TVocabularyName NameIn(std::string_view uri, std::string_view local) {
  return {VocabularyOf(uri), local};
}

}  // namespace simplerss
