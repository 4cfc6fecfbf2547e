// The one home of names: the namespace URIs of the vocabularies the readers and writers know,
// with the variants publishers write, the one rule that tells two namespace names alike, and
// the lookup that names an element or attribute by namespace and local name. Readers match
// elements by these names, never by the prefix a document binds them to.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "feed/export.h"

namespace simplerss {

/// The namespace of the xml: prefix, bound in every document.
inline constexpr std::string_view XMLNamespace = "http://www.w3.org/XML/1998/namespace";
/// The namespace of namespace declarations (the xmlns attributes).
inline constexpr std::string_view XMLNSNamespace = "http://www.w3.org/2000/xmlns/";
/// RDF, the root vocabulary of RSS 1.0 (rdf:RDF, rdf:about, rdf:resource).
inline constexpr std::string_view RDFNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
/// RSS 0.90's own elements, the RDF vocabulary RSS 1.0 grew from.
inline constexpr std::string_view RSS090Namespace = "http://my.netscape.com/rdf/simple/0.9/";
/// RSS 1.0's own elements (channel, item, title, ...).
inline constexpr std::string_view RSS1Namespace = "http://purl.org/rss/1.0/";
/// Dublin Core elements (dc:date, dc:creator, ...).
inline constexpr std::string_view DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
/// Dublin Core terms (dcterms:modified, dcterms:created, ...).
inline constexpr std::string_view DublinCoreTermsNamespace = "http://purl.org/dc/terms/";
/// The RSS 1.0 content module (content:encoded).
inline constexpr std::string_view ContentNamespace = "http://purl.org/rss/1.0/modules/content/";
/// Atom 0.3 (the pre-standard draft).
inline constexpr std::string_view Atom03Namespace = "http://purl.org/atom/ns#";
/// Atom 1.0 (RFC 4287).
inline constexpr std::string_view AtomNamespace = "http://www.w3.org/2005/Atom";
/// Media RSS (media:content, media:thumbnail, ...).
inline constexpr std::string_view MediaRSSNamespace = "http://search.yahoo.com/mrss/";
/// The iTunes podcast extension (itunes:author, itunes:duration, ...).
inline constexpr std::string_view ITunesNamespace = "http://www.itunes.com/dtds/podcast-1.0.dtd";
/// The podcast namespace (podcast:transcript, podcast:chapters, ...).
inline constexpr std::string_view PodcastNamespace = "https://podcastindex.org/namespace/1.0";
/// The name some RSS 2.0 documents bind their own elements to (`<r:rss xmlns:r=...>`); RSS 2.0
/// itself has none, and writers declare none.
inline constexpr std::string_view RSS2Namespace = "http://backend.userland.com/rss2";
/// XHTML, whose body some RSS items carry (xhtml:body).
inline constexpr std::string_view XHTMLNamespace = "http://www.w3.org/1999/xhtml";
/// The Well-Formed Web comment API (wfw:commentRss, an item's comments feed).
inline constexpr std::string_view WellFormedWebNamespace = "http://wellformedweb.org/CommentAPI/";
/// GeoRSS Simple (georss:point, a place as latitude and longitude).
inline constexpr std::string_view GeoRSSNamespace = "http://www.georss.org/georss";

/// The vocabularies the readers and writers know, each one namespace with its published
/// variants.
enum class TVocabulary : std::uint8_t {
  vcNone,  ///< no namespace, or one no reader knows
  vcXML,
  vcRDF,
  vcRSS090,
  vcRSS1,
  vcDublinCore,
  vcDublinCoreTerms,
  vcContent,
  vcAtom03,
  vcAtom,
  vcMediaRSS,
  vcITunes,
  vcPodcast,
  vcRSS2,
  vcXHTML,
  vcWellFormedWeb,
  vcGeoRSS,
};

/// Whether two namespace names are the same as publishers write them: the letters A to Z
/// compare ignoring case and one final "/" on either side is left out
/// ("HTTP://search.yahoo.com/mrss" is Media RSS). Two empty names are the same.
SIMPLERSS_API bool SameNamespace(std::string_view a, std::string_view b);

/// The vocabulary whose namespace (or one of its published variants) uri is, by
/// SameNamespace; vcNone for the empty text and every other name.
SIMPLERSS_API TVocabulary VocabularyOf(std::string_view uri);

/// The namespace URIs of a vocabulary, the one writers declare first, then the variants read
/// too (the https form of the iTunes namespace, the podcast namespace's first address). Empty
/// for vcNone.
SIMPLERSS_API std::span<const std::string_view> NamespaceURIs(TVocabulary vocabulary);

/// The prefix readers name a vocabulary's elements by, whatever prefix a document binds it to
/// ("dc", "content", "atom" for both Atom versions, "media", "dcterms", "itunes", "podcast",
/// "rdf", "xml", "xhtml"); empty for RSS 0.90, 1.0 and 2.0, whose elements readers name
/// plainly, and for vcNone.
SIMPLERSS_API std::string_view ReaderPrefix(TVocabulary vocabulary);

/// An element or attribute named by namespace and local name, as readers name it: "dc:date"
/// is {vcDublinCore, "date"}. The local name is a view into the text it was taken from.
struct TVocabularyName {
  /// The vocabulary of the name's namespace; vcNone for a namespace no reader knows.
  TVocabulary Vocabulary = TVocabulary::vcNone;
  /// The local name, a view of the text it was named from.
  std::string_view Local;
  /// Equal when both the vocabulary and the local name are.
  bool operator==(const TVocabularyName&) const = default;
};

/// The name of the element or attribute whose namespace is uri and whose local name is local.
SIMPLERSS_API TVocabularyName NameIn(std::string_view uri, std::string_view local);

}  // namespace simplerss
