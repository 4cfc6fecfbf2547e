/// @file
/// The table of feed formats: each format's short name and the parser class that reads and
/// writes it. The component, the command-line tool and every caller that picks a writer by name
/// use this one table.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "feed/export.h"
#include "feed/feed_component.h"

namespace simplerss {

/// One row of the format table.
struct TFeedFormat {
  /// The format.
  TXMLType Type;
  /// Its short name, lower case: "rss", "rdf", "itunes", "atom" or "json".
  std::string_view Name;
};

/// Every format, in the order rss, rdf, itunes, atom, json (the order `kestrel-feed convert
/// --to` lists them in).
SIMPLERSS_API std::span<const TFeedFormat> FeedFormats();

/// The row of the format whose short name is name, compared exactly (case-sensitive); nullptr
/// for any other text, the empty text included.
SIMPLERSS_API const TFeedFormat* FindFeedFormat(std::string_view name);

/// The short name of type ("rss" for xtRSS). Throws ERangeError "TXMLType <n>" for a value
/// outside the enumeration.
SIMPLERSS_API std::string_view FeedFormatName(TXMLType type);

/// A new reader/writer object of type's parser class (TSimpleParserRSS for xtRSS, ...) for one
/// run on simpleRSS, which must outlive it. Throws ERangeError "TXMLType <n>" for a value
/// outside the enumeration.
SIMPLERSS_API std::unique_ptr<TSimpleParserBase> MakeParser(TXMLType type, TSimpleRSS* simpleRSS);

}  // namespace simplerss
