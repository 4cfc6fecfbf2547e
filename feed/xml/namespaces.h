// The namespace names (URIs) of the vocabularies the readers and writers know. Readers match
// elements by these names, never by the prefix a document binds them to.
#pragma once

#include <string_view>

namespace simplerss {

/// The namespace of the xml: prefix, bound in every document.
inline constexpr std::string_view XMLNamespace = "http://www.w3.org/XML/1998/namespace";
/// The namespace of namespace declarations (the xmlns attributes).
inline constexpr std::string_view XMLNSNamespace = "http://www.w3.org/2000/xmlns/";
/// RDF, the root vocabulary of RSS 1.0 (rdf:RDF, rdf:about, rdf:resource).
inline constexpr std::string_view RDFNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
/// RSS 1.0's own elements (channel, item, title, ...).
inline constexpr std::string_view RSS1Namespace = "http://purl.org/rss/1.0/";
/// Dublin Core elements (dc:date, dc:creator, ...).
inline constexpr std::string_view DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
/// Dublin Core terms (dcterms:modified, dcterms:created, ...).
inline constexpr std::string_view DublinCoreTermsNamespace = "http://purl.org/dc/terms/";
/// The RSS 1.0 content module (content:encoded).
inline constexpr std::string_view ContentNamespace = "http://purl.org/rss/1.0/modules/content/";
/// Atom 1.0 (RFC 4287).
inline constexpr std::string_view AtomNamespace = "http://www.w3.org/2005/Atom";
/// Media RSS (media:content, media:thumbnail, ...).
inline constexpr std::string_view MediaRSSNamespace = "http://search.yahoo.com/mrss/";
/// The iTunes podcast extension (itunes:author, itunes:duration, ...).
inline constexpr std::string_view ITunesNamespace = "http://www.itunes.com/dtds/podcast-1.0.dtd";
/// The podcast namespace (podcast:transcript, podcast:chapters, ...).
inline constexpr std::string_view PodcastNamespace = "https://podcastindex.org/namespace/1.0";

}  // namespace simplerss
