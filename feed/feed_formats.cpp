// The one table of formats: name, parser class and how a document of the format is known.
#include "feed/feed_formats.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "feed/feed_formats_p.h"
#include "feed/model/text.h"
#include "feed/xml/namespaces.h"

namespace simplerss {

namespace {

template <class TParser>
std::unique_ptr<TSimpleParserBase> Make(TSimpleRSS* simpleRSS) {
  return std::make_unique<TParser>(simpleRSS);
}

// An attribute named itunes, a declaration of the itunes prefix, or a declaration of the iTunes
// or podcast namespace under any prefix (xmlns:it="...podcast-1.0.dtd"), on element.
bool DeclaresiTunes(xml::TElement element) {
  for (xml::TAttribute attribute = element.FirstAttribute(); attribute;
       attribute = attribute.Next()) {
    const std::string_view name = attribute.Name();
    if (name == "itunes" || name == "xmlns:itunes") return true;
    if (!name.starts_with("xmlns:")) continue;
    const TVocabulary vocabulary = VocabularyOf(attribute.Value());
    if (vocabulary == TVocabulary::vcITunes || vocabulary == TVocabulary::vcPodcast) return true;
  }
  return false;
}

// Some podcast feeds declare the namespaces on their channel rather than on the root.
bool MentionsiTunes(xml::TElement root) {
  if (DeclaresiTunes(root)) return true;
  for (xml::TElement child = root.FirstChild(); child; child = child.NextSibling())
    if (child.LocalName() == "channel") return DeclaresiTunes(child);
  return false;
}

// Formats are known by the root's name as written, the letter case aside: "rdf:RDF", "rss"
// (a podcast when it mentions the iTunes or podcast namespace), "feed"; or by its local name
// under a prefix bound to the format's own namespace (`<atom:feed xmlns:atom=...>`).
bool IsRoot(xml::TElement root, std::string_view lowered, std::string_view local,
            std::initializer_list<TVocabulary> vocabularies) {
  if (EqualsIgnoreCase(root.Name(), lowered)) return true;
  if (root.Prefix().empty() || !EqualsIgnoreCase(root.LocalName(), local)) return false;
  const TVocabulary bound = VocabularyOf(root.NamespaceURI());
  return std::find(vocabularies.begin(), vocabularies.end(), bound) != vocabularies.end();
}
bool IsRSSRoot(xml::TElement root) { return IsRoot(root, "rss", "rss", {TVocabulary::vcRSS2}); }
bool IsRSS(xml::TElement root) { return IsRSSRoot(root) && !MentionsiTunes(root); }
bool IsRDF(xml::TElement root) { return IsRoot(root, "rdf:rdf", "rdf", {TVocabulary::vcRDF}); }
bool IsiTunes(xml::TElement root) { return IsRSSRoot(root) && MentionsiTunes(root); }
bool IsAtom(xml::TElement root) {
  return IsRoot(root, "feed", "feed", {TVocabulary::vcAtom, TVocabulary::vcAtom03});
}

struct TFormatRow {
  TFeedFormat Format;
  std::unique_ptr<TSimpleParserBase> (*Make)(TSimpleRSS*);
  // Whether a document whose root is root is of the format; at most one row says so.
  bool (*Recognises)(xml::TElement root);
};

constexpr TFormatRow kRows[] = {
    {{xtRSS, "rss"}, Make<TSimpleParserRSS>, IsRSS},
    {{xtRDF, "rdf"}, Make<TSimpleParserRDF>, IsRDF},
    {{xtiTunes, "itunes"}, Make<TSimpleParseriTunes>, IsiTunes},
    {{xtAtom, "atom"}, Make<TSimpleParserAtom>, IsAtom},
    // JSON Feed is known by its bytes, before any XML is parsed (the component's load): no XML
    // root is one.
    {{xtJSONFeed, "json"}, Make<TSimpleParserJSONFeed>, [](xml::TElement) { return false; }},
};

constexpr TFeedFormat kFormats[] = {kRows[0].Format, kRows[1].Format, kRows[2].Format,
                                    kRows[3].Format, kRows[4].Format};

// The row's format in kFormats, the storage FeedFormats() hands out.
const TFeedFormat& FormatOf(const TFormatRow& row) {
  return kFormats[static_cast<std::size_t>(&row - kRows)];
}

const TFormatRow& RowOf(TXMLType type) {
  for (const TFormatRow& row : kRows)
    if (row.Format.Type == type) return row;
  throw ERangeError("TXMLType " + std::to_string(type));
}

}  // namespace

std::span<const TFeedFormat> FeedFormats() { return kFormats; }

const TFeedFormat* FindFeedFormat(std::string_view name) {
  for (const TFeedFormat& format : kFormats)
    if (format.Name == name) return &format;
  return nullptr;
}

std::string_view FeedFormatName(TXMLType type) { return RowOf(type).Format.Name; }

const TFeedFormat* RecogniseFeedFormat(xml::TElement root) {
  if (!root) return nullptr;
  for (const TFormatRow& row : kRows)
    if (row.Recognises(root)) return &FormatOf(row);
  return nullptr;
}

std::unique_ptr<TSimpleParserBase> MakeParser(TXMLType type, TSimpleRSS* simpleRSS) {
  return RowOf(type).Make(simpleRSS);
}

}  // namespace simplerss
